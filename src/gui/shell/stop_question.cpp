#include "gui/shell/stop_question.h"

#include "platform/profile.h"
#include "texts/tavo_texts.h"
#include "widgets/fonts.h"
#include "widgets/static_header.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

const QString kTavoSection = QStringLiteral("TAVO");
const QString kAskStopKey = QStringLiteral("ASKSTOP");

} // namespace

StopQuestion::StopQuestion(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("stopQuestion"));
    setWindowTitle(state.Text(Text::StopCaption));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("media-playback-stop")));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto* heading = new widgets::StaticHeader(state.Text(Text::StopHeading), this);
    auto* explanation = new QLabel(state.Text(Text::StopExplanation), this);
    explanation->setWordWrap(true);
    auto* question = new QLabel(state.Text(Text::StopQuestion), this);
    question->setWordWrap(true);
    for (QLabel* label : {explanation, question})
        label->setFont(widgets::RoleFont(widgets::FontRole::Text));

    auto* buttons = new QDialogButtonBox(this);
    auto* yes = buttons->addButton(state.Text(Text::StopYes), QDialogButtonBox::YesRole);
    auto* no = buttons->addButton(state.Text(Text::StopNo), QDialogButtonBox::NoRole);
    auto* dontAsk = buttons->addButton(state.Text(Text::StopDontAskAgain), QDialogButtonBox::ActionRole);
    yes->setObjectName(QStringLiteral("yesButton"));
    no->setObjectName(QStringLiteral("noButton"));
    dontAsk->setObjectName(QStringLiteral("dontAskAgainButton"));
    no->setDefault(true);
    no->setFocus();
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    connect(dontAsk, &QPushButton::clicked, this, [this] {
        // The service stops all the same; the user learns now that the question comes back.
        const QString& path = m_state.settings.localSettingsPath;
        if (!Profile(path).Write(kTavoSection, kAskStopKey, QStringLiteral("0")))
            m_state.dialogs.ShowError(this, m_state.Text(Text::StopCaption),
                                      m_state.texts.Format(Text::AskStopNotSaved, {path}));
        accept();
    });

    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addSpacing(8);
    texts->addWidget(explanation);
    texts->addWidget(question);
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
}

bool StopQuestion::Ask(AppState& state, QWidget* parent)
{
    StopQuestion question(state, parent);
    return question.exec() == QDialog::Accepted;
}

bool StopNeedsQuestion(const AppState& state)
{
    return Profile(state.settings.localSettingsPath).ReadInt(kTavoSection, kAskStopKey, 1) != 0;
}

} // namespace calvetta::gui
