// The dialogs enable their OK button by the rules of their fields, so a click on OK always has a
// usable value behind it.
#include "editor/design/insert_dialogs.h"

#include "texts/editor_texts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

constexpr qsizetype kShortestImageAddress = 15; // "http://a.bc/d.e"

QLabel* NoteLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// OK, Cancel and a help button that opens `helpPage`; OK starts disabled.
QDialogButtonBox* DialogButtons(QDialog& dialog, EditorContext& context, const QString& ok,
                                const QString& cancel, const QString& help, const QString& helpPage)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
    QPushButton* helpButton = buttons->addButton(help, QDialogButtonBox::HelpRole);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(helpButton, &QPushButton::clicked, &dialog,
                     [&context, &dialog, helpPage] { context.OpenAddress(helpPage, &dialog); });
    for (QAbstractButton* button : buttons->buttons())
        button->setFont(context.fonts.dialog);
    return buttons;
}

} // namespace

bool IsNetworkSharePath(const QString& path)
{
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//")) ||
           path.startsWith(QStringLiteral("smb:"), Qt::CaseInsensitive);
}

std::optional<QString> AskLinkAddress(EditorContext& context, QWidget* owner)
{
    const storage::LanguageTexts& texts = context.texts;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("insertLinkDialog"));
    dialog.setWindowTitle(texts[Text::LinkTitle]);
    dialog.setFont(context.fonts.dialog);
    auto* address = new QLineEdit(QStringLiteral("http://"));
    address->setObjectName(QStringLiteral("linkAddressEdit"));
    auto* buttons = DialogButtons(dialog, context, texts[Text::LinkOk], texts[Text::LinkCancel],
                                  texts[Text::LinkHelp], texts[Text::LinkHelpPage]);
    QObject::connect(address, &QLineEdit::textChanged, buttons, [buttons](const QString& url) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!url.isEmpty());
    });

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(NoteLabel(texts[Text::LinkAddressLabel], context.fonts.dialog));
    layout->addWidget(address);
    layout->addWidget(NoteLabel(texts[Text::LinkAddressNote], context.fonts.dialog));
    layout->addWidget(buttons);
    dialog.resize(460, dialog.sizeHint().height());
    address->setFocus();
    address->end(false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return address->text();
}

std::optional<QString> AskImageSource(EditorContext& context, QWidget* owner)
{
    const storage::LanguageTexts& texts = context.texts;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("insertImageDialog"));
    dialog.setWindowTitle(texts[Text::ImageTitle]);
    dialog.setFont(context.fonts.dialog);
    auto* fromFile = new QRadioButton(texts[Text::ImageFromFile]);
    fromFile->setObjectName(QStringLiteral("fromFileRadio"));
    auto* fromUrl = new QRadioButton(texts[Text::ImageFromUrl]);
    fromUrl->setObjectName(QStringLiteral("fromUrlRadio"));
    auto* path = new QLineEdit;
    path->setObjectName(QStringLiteral("imagePathEdit"));
    auto* browse = new QPushButton(texts[Text::ImageBrowse]);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto* url = new QLineEdit;
    url->setObjectName(QStringLiteral("imageUrlEdit"));
    auto* buttons = DialogButtons(dialog, context, texts[Text::ImageOk], texts[Text::ImageCancel],
                                  texts[Text::ImageHelp], texts[Text::ImageHelpPage]);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);

    // A share path is emptied on the spot, with the reason.
    const auto refuseShare = [&] {
        context.dialogs.ShowInfo(&dialog, texts[Text::ImageShareCaption], texts[Text::ImageShareRefused]);
        path->clear();
        ok->setEnabled(false);
    };
    const auto checkPath = [&] {
        if (!fromFile->isChecked())
            return;
        if (IsNetworkSharePath(path->text()))
            refuseShare();
        else
            ok->setEnabled(!path->text().isEmpty());
    };
    const auto checkUrl = [&] {
        if (fromUrl->isChecked())
            ok->setEnabled(url->text().size() >= kShortestImageAddress);
    };
    const auto fileMode = [&] {
        url->clear();
        path->setEnabled(true);
        browse->setEnabled(true);
        url->setEnabled(false);
        checkPath();
    };
    const auto urlMode = [&] {
        path->clear();
        if (url->text().isEmpty())
            url->setText(QStringLiteral("http://"));
        path->setEnabled(false);
        browse->setEnabled(false);
        url->setEnabled(true);
        checkUrl();
    };
    QObject::connect(fromFile, &QRadioButton::clicked, &dialog, fileMode);
    QObject::connect(fromUrl, &QRadioButton::clicked, &dialog, urlMode);
    QObject::connect(path, &QLineEdit::textChanged, &dialog, checkPath);
    QObject::connect(url, &QLineEdit::textChanged, &dialog, checkUrl);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = context.files.OpenFile(
            &dialog, texts[Text::ChooseImageCaption],
            texts[Text::FilterImages] + QStringLiteral(" (*.gif *.jpg *.jpeg *.png);;") +
                texts[Text::FilterAllFiles] + QStringLiteral(" (*)"),
            {});
        if (IsNetworkSharePath(chosen))
            return refuseShare();
        if (!chosen.isEmpty())
            path->setText(chosen);
        ok->setEnabled(!path->text().isEmpty());
    });

    auto* grid = new QGridLayout;
    grid->addWidget(fromFile, 0, 0, 1, 2);
    grid->addWidget(path, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(NoteLabel(texts[Text::ImageFileNote], context.fonts.dialog), 2, 0, 1, 2);
    grid->setRowMinimumHeight(3, 10);
    grid->addWidget(fromUrl, 4, 0, 1, 2);
    grid->addWidget(NoteLabel(texts[Text::ImageUrlLabel], context.fonts.dialog), 5, 0, 1, 2);
    grid->addWidget(url, 6, 0, 1, 2);
    grid->addWidget(NoteLabel(texts[Text::ImageUrlNote], context.fonts.dialog), 7, 0, 1, 2);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    dialog.resize(480, dialog.sizeHint().height());

    fromFile->setChecked(true);
    fileMode();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromUrl->isChecked() ? url->text() : path->text();
}

} // namespace calvetta::editor
