// The mail object's life: its two clients are complete types only here and in their halves.
#include "mail/kit/kit_mailer.h"
#include "mail/kit/pop3_client.h"
#include "mail/kit/smtp_client.h"

namespace calvetta::mail {

KitMailer::KitMailer() : m_smtp(std::make_unique<SmtpClient>(m_log))
{}

KitMailer::~KitMailer() = default;

} // namespace calvetta::mail
