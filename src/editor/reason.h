// Why the editor's plain code did not do what it was asked, kept as a numbered text and the values it
// names, so that the window words it in the user's language. Words of another layer (the database's or
// the composer's own message) travel as they stand.
#pragma once

#include "storage/language.h"
#include "texts/editor_texts.h"

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::editor {

struct Reason
{
    std::optional<Text> text; // none: the first argument is the reason as given
    QStringList arguments;
    std::vector<Reason> within; // reasons whose words follow the arguments ("refused: <why>")

    static Reason Of(Text text, QStringList arguments = {}) { return {text, std::move(arguments), {}}; }
    static Reason Around(Text text, Reason inner) { return {text, {}, {std::move(inner)}}; }
    static Reason AsGiven(const QString& words) { return {std::nullopt, {words}, {}}; }

    QString Worded(const storage::LanguageTexts& texts) const
    {
        QStringList values = arguments;
        for (const Reason& inner : within)
            values << inner.Worded(texts);
        return text ? texts.Format(*text, values) : values.value(0);
    }
    // For a test's message: the text's number and the values, without a language.
    std::string Values() const
    {
        std::string values = (text ? std::to_string(static_cast<int>(*text)) + ": " : std::string()) +
                             arguments.join(QStringLiteral(" | ")).toStdString();
        for (const Reason& inner : within)
            values += " (" + inner.Values() + ")";
        return values;
    }
};

} // namespace calvetta::editor
