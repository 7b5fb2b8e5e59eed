// Feeds arbitrary bytes to the language-file reader as a language file, then formats every text it
// read with a few arguments, as the programs format their texts. A damaged language file must never
// crash a program: any crash, leak or undefined behaviour is a fault.
#include "fuzz_files.h"
#include "storage/language.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvetta::storage;
    const QString path = calvetta::fuzz::WriteInput(QStringLiteral("english.txt"), data, size);
    static LanguageTexts table;
    if (!table.Load(path))
        return 0;
    const QStringList arguments{QStringLiteral("Ann"), QStringLiteral("-42"), QStringLiteral("4294967296")};
    for (int slot = 0; slot < kLanguageSlots; ++slot)
        if (!table.At(slot).isEmpty())
            FormatText(table.At(slot), arguments);
    return 0;
}
