// The working record of one classification and its checks: BounceCheck prepares the fields of one
// received message, runs the ordered check cascade over them and cleans the address it found. One
// object examines one message and is then dropped.
//
// The checks run strictly in the order of checkEmailInner; each returns a kind, NotBounce meaning "no
// decision, go on", and may leave an address in bounceAddr or a new report text in bounceData on the
// way. All texts are UTF-8 bytes, compared as byte_text.h says.
#pragma once

#include "service/bounce/bounce_kind.h"
#include "service/bounce/outside_parties.h"
#include "service/bounce/scanned_text.h"

#include <optional>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QString>

namespace calvetta::mail {
class KitEmail;
}

namespace calvetta::service::bounce {

class BounceCheck
{
public:
    explicit BounceCheck(const OutsideParties& outside) : m_outside(outside) {}

    // Classifies the message; the address and the report text it read come out through the two texts
    // (emptied first).
    BounceKind checkEmail(const mail::KitEmail& email, QByteArray& bounceAddress, QByteArray& reportText);

private:
    // The record of the message, and the address work after the cascade (bounce_check.cpp).
    void prepareFields(const mail::KitEmail& email);
    void buildBounceData(const mail::KitEmail& email);
    static bool isMultipartReport(const mail::KitEmail& email);
    void cleanBounceAddress();
    void FillAddressFromReport(const mail::KitEmail& email);

    // The cascade and its header and report checks (header_checks.cpp, report_checks.cpp).
    BounceKind checkEmailInner(const mail::KitEmail& email);
    BounceKind checkAVGMAIL(const mail::KitEmail& email);
    BounceKind checkSpecialCases1(const mail::KitEmail& email);
    BounceKind checkWebmailDaemon();
    BounceKind checkChallengeService(const mail::KitEmail& email);
    BounceKind checkMultipartReport(const mail::KitEmail& email);
    BounceKind checkFeedbackReport(const mail::KitEmail& email);
    static QByteArray getFeedbackType(const mail::KitEmail& email);
    struct ReportInfo
    {
        QByteArray action;
        QByteArray disposition;
        ScannedText diagnosticCode;
        ScannedText reportText; // the whole delivery-status part
    };
    // The plain-text body, the fifth of the report's texts, is PlainTextBody.
    ReportInfo getMultipartReportInfo(const mail::KitEmail& email);
    BounceKind checkSpecialSubjects(const mail::KitEmail& email);
    // Unlike the others it can decide NotBounce (the body cascade's answer for a message with a
    // delivery context header stands, whatever it is), so "no decision" is nullopt.
    std::optional<BounceKind> checkSpecialCases2(const mail::KitEmail& email);
    BounceKind checkSpecialCases3(const mail::KitEmail& email);

    // The subject and sender patterns (pattern_checks.cpp).
    BounceKind checkSubjectList(const mail::KitEmail& email);
    BounceKind checkFromAddrList(const mail::KitEmail& email);

    // The body phrase cascade (body_cascade.cpp, recipient_markers.cpp).
    BounceKind checkEmailBody_mpr(const mail::KitEmail& email);
    BounceKind RunBodyCascade(const mail::KitEmail& email);
    BounceKind checkRecipientMarkers(const mail::KitEmail& email);
    BounceKind JudgeMarkedAddress(const mail::KitEmail& email);
    BounceKind checkReportPhrases(const mail::KitEmail& email);
    BounceKind checkAttachedMessage(const mail::KitEmail& email);
    bool CheckingForAutoReply(const mail::KitEmail& email, const ScannedText& text);
    BounceKind matchRules() const;

    // Readings of the message that several checks share, made on first use.
    const ScannedText& PlainTextBody(const mail::KitEmail& email);
    const ScannedText& MainBody(const mail::KitEmail& email);
    const ScannedText& TrimmedSubject(const mail::KitEmail& email);

    // address := sender.
    void AddressFromSender() { bounceAddr = fromAddr; }
    void AddressFromSenderWhenEmpty();
    void SetBounceData(ScannedText text);
    // Whether one of the four fields that rules name matches a phrase in the way given; a field or a
    // way that is none of those named matches nothing.
    bool FieldMatches(RuleField field, RuleMatch match, std::string_view phrase) const;

    const OutsideParties& m_outside;

    ScannedText subject;       // decoded, spam markers taken out, trimmed
    QString subjectText;       // the same as Unicode, for the case-blind prefix test
    QByteArray subjectLetters; // the same with its letters folded, for the wildcard match
    QByteArray fromAddr;       // without CR and LF
    QByteArray fromName;
    bool isReport = false;
    ScannedText bounceData; // the report text that most phrase tests read
    QByteArray bounceAddr;  // the address being found

    // The body cascade reads only fields that stay as they are while bounceData does, so one answer
    // serves every pattern that admits the message: a subject can match many.
    std::optional<std::pair<BounceKind, QByteArray>> m_bodyVerdict;
    std::optional<ScannedText> m_plainTextBody;
    std::optional<ScannedText> m_mainBody;
    std::optional<ScannedText> m_trimmedSubject;
};

} // namespace calvetta::service::bounce
