// Feeds arbitrary bytes to the message-file reader as a .msg9 file: the info lines alone, six and
// five of them, and the whole file with the readers' rules and as written. Any crash, leak or undefined
// behaviour is a fault, and so is a message whose arrays of one kind of entry differ in length.
#include "fuzz_files.h"
#include "storage/message_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using calvetta::storage::CTmsgMessage;

void CheckEntries(const CTmsgMessage& message)
{
    const qsizetype files = message.m_arrFilePath.size();
    const qsizetype images = message.m_arrCidPath.size();
    if (message.m_arrFileName.size() != files || message.m_arrFileSize.size() != files ||
        message.m_arrCidId.size() != images || message.m_arrCidType.size() != images ||
        message.m_arrCidSize.size() != images || message.m_arrCidSource.size() != images)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = calvetta::fuzz::WriteInput(QStringLiteral("draft.msg9"), data, size);
    CTmsgMessage info;
    info.ReadInfo(path, CTmsgMessage::InfoLines::Six);
    info.ReadInfo(path, CTmsgMessage::InfoLines::Five);
    for (const auto& rules : {CTmsgMessage::LoadRules{}, CTmsgMessage::LoadRules::AsWritten()}) {
        CTmsgMessage message;
        if (!message.Load(path, rules))
            std::abort();
        CheckEntries(message);
    }
    return 0;
}
