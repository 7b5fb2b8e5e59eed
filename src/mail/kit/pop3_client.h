// A POP3 client on one MailSocket, for the POP3 half of KitMailer.
#pragma once

namespace calvetta::mail {

class Pop3Client
{};

} // namespace calvetta::mail
