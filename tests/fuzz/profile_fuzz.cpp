// Feeds arbitrary bytes to the INI reader and writer as a settings file: reads of a string, a number
// and a whole section, then a change of each kind. A key that was just written must read back as
// written whatever the file held around it. Any crash, leak or undefined behaviour is a fault.
#include "fuzz_files.h"
#include "platform/profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = calvetta::fuzz::WriteInput(QStringLiteral("tavo.ini"), data, size);
    // In place, as the command file is changed: the same reading and editing, without the fsync of a
    // replaced file at every input.
    calvetta::Profile profile(path, calvetta::Profile::Rewrite::InPlace);
    const QString section = QStringLiteral("TAVO");
    profile.ReadString(section, QStringLiteral("SMTP"), QStringLiteral("none"), 8);
    profile.ReadInt(section, QStringLiteral("PORT"), 25);
    profile.SectionKeys(section);

    Require(profile.Write(section, QStringLiteral("NEWKEY"), QStringLiteral("\"a value\" \r\nnext")));
    Require(profile.ReadString(section, QStringLiteral("NEWKEY")) == QStringLiteral("\"a value\"   next"));
    Require(profile.WriteInt(QStringLiteral("Other Section"), QStringLiteral("Count"), -2147483647 - 1));
    Require(profile.ReadInt(QStringLiteral("other section"), QStringLiteral("COUNT"), 0) == -2147483647 - 1);
    profile.Exchange(section, QStringLiteral("PORT"),
                     [](const QString& found) -> std::optional<QString> { return found + QLatin1Char('1'); });
    profile.RemoveKey(section, QStringLiteral("SMTP"));
    profile.RemoveSection(QStringLiteral("OLD"));
    return 0;
}
