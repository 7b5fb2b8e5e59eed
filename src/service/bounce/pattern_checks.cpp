// The subject and sender patterns: a match admits the message to the body cascade, whose answer
// decides; a pattern never decides a kind by itself.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"
#include "service/bounce/byte_text.h"
#include "service/bounce/wildcard_match.h"

#include <vector>

namespace calvetta::service::bounce {
namespace {

using mail::KitEmail;

// A pattern in the forms its match needs, made once for the process.
struct Pattern
{
    explicit Pattern(std::string_view given)
        : asGiven(given), wildcard(given.find('*') != std::string_view::npos),
          letters(FoldedLetters(View(given))), text(QString::fromUtf8(given.data(), qsizetype(given.size())))
    {}

    std::string_view asGiven;
    bool wildcard;
    QByteArray letters; // folded, for the case-blind wildcard match
    QString text;       // for the case-blind prefix test on the subject, by Unicode letters
};

std::vector<Pattern> Prepared(BouncePhraseTable table)
{
    return std::vector<Pattern>(table.begin(), table.end());
}

const std::vector<Pattern>& PreparedSubjectPatterns()
{
    static const std::vector<Pattern> patterns = Prepared(SubjectPatterns);
    return patterns;
}

const std::vector<Pattern>& PreparedSenderPatterns()
{
    static const std::vector<Pattern> patterns = Prepared(SenderPatterns);
    return patterns;
}

} // namespace

BounceKind BounceCheck::checkSubjectList(const KitEmail& email)
{
    // A forwarded message is someone's own mail, whatever its subject quotes.
    if (StartsWithNoCase(subject.Bytes(), "Fwd:"))
        return BounceKind::NotBounce;
    for (const Pattern& pattern : PreparedSubjectPatterns()) {
        const bool matches = pattern.wildcard ? WildcardMatch(subjectLetters, pattern.letters)
                                              : subjectText.startsWith(pattern.text, Qt::CaseInsensitive);
        if (!matches)
            continue;
        if (const BounceKind kind = checkEmailBody_mpr(email); kind != BounceKind::NotBounce)
            return kind;
    }
    return BounceKind::NotBounce;
}

BounceKind BounceCheck::checkFromAddrList(const KitEmail& email)
{
    // Invoices that a postmaster sends are ordinary mail.
    const bool invoice = ContainsNoCase(fromAddr, "postmaster") && subject.ContainsNoCase("invoice");
    const QByteArray fromLetters = FoldedLetters(fromAddr);
    for (const Pattern& pattern : PreparedSenderPatterns()) {
        const bool matches = pattern.wildcard ? WildcardMatch(fromLetters, pattern.letters)
                                              : fromAddr.startsWith(View(pattern.asGiven));
        if (!matches || invoice)
            continue;
        // A report that the cascade only suspects is left to the later checks.
        const BounceKind kind = checkEmailBody_mpr(email);
        if (kind != BounceKind::NotBounce && !(kind == BounceKind::Suspected && isReport))
            return kind;
    }
    return BounceKind::NotBounce;
}

} // namespace calvetta::service::bounce
