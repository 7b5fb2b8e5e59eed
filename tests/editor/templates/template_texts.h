// The language texts that the template tests fill with: the real language files of the program folder.
#pragma once

#include "storage/language.h"
#include "support/test_language.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

inline storage::LanguageTexts LoadedTexts(Language language)
{
    storage::LanguageTexts texts;
    const QString file = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/") + LanguageFile(language);
    if (!storage::LoadLanguageFile(texts, file))
        ADD_FAILURE() << "cannot read " << file.toStdString();
    return texts;
}

inline QString ShippedTemplates()
{
    return QStringLiteral(CALVETTA_PROGRAM_FOLDER "/templates/");
}

} // namespace calvetta::testing
