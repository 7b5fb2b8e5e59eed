#include "service/mailbox/dispatch_rules.h"

#include "service/mailbox/address_tags.h"
#include "storage/list_record.h"

namespace calvetta::service {
namespace {

QString AsKey(const QString& text)
{
    return text.toUpper().trimmed().remove(QLatin1Char(' '));
}

// "RE:" and "AW:" drop away; "FWD:" does not.
QString WithoutReplyPrefix(const QString& key)
{
    if (key.size() > 3 && key.at(2) == QLatin1Char(':'))
        return key.mid(3).trimmed();
    return key;
}

bool Holds(const QString& subject, const QString& password)
{
    return !password.isEmpty() && subject.contains(password);
}

QString Without(QString subject, const QString& password)
{
    return subject.remove(password).trimmed();
}

} // namespace

MessageTexts DeriveTexts(const storage::CListRecord& list, const QString& from, const QString& subject)
{
    MessageTexts texts;
    texts.subject = subject.trimmed();
    texts.subjectKey = AsKey(subject);
    texts.shortKey = WithoutReplyPrefix(texts.subjectKey);
    texts.sender = ExtractAddress(from.trimmed());
    texts.addKeyword = AsKey(list.subscribeKeyword);
    texts.removeKeyword = AsKey(list.removeKeyword);
    return texts;
}

ClientMatch RecogniseClient(const std::vector<ListClient>& clients, const MessageTexts& texts)
{
    for (const ListClient& client : clients) {
        if (client.address != texts.sender)
            continue;
        if (Holds(texts.subject, client.sendPassword))
            return {ClientRequest::ListMessage, &client, Without(texts.subject, client.sendPassword)};
        if (Holds(texts.subject, client.testPassword))
            return {ClientRequest::TestMessage, &client, Without(texts.subject, client.testPassword)};
    }
    return {};
}

bool ConfirmsSubscription(const storage::CListRecord& list, const MessageTexts& texts)
{
    if (list.doubleOptIn != 1 || list.ext.kind != 0 || texts.sender.isEmpty())
        return false;
    return texts.subjectKey.contains(MakeAddressTags(list, texts.sender).confirm);
}

bool AsksToSubscribe(const storage::CListRecord& list, const MessageTexts& texts)
{
    return !texts.addKeyword.isEmpty() && texts.subjectKey.startsWith(texts.addKeyword) && list.ext.kind == 0;
}

bool AsksToBeRemoved(const MessageTexts& texts)
{
    return !texts.removeKeyword.isEmpty() && (texts.subjectKey.startsWith(texts.removeKeyword) ||
                                              texts.shortKey.startsWith(texts.removeKeyword));
}

} // namespace calvetta::service
