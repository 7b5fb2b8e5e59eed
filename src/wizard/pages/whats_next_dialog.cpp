#include "wizard/pages/whats_next_dialog.h"

#include "widgets/static_header.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

struct Offer
{
    const char* icon;
    Text text;
    Text button;
    const char* buttonName;
    NextStep step; // None: the button opens the help on web forms and the dialog stays
};

constexpr Offer kOffers[] = {
    {"list-add-user", Text::WhatsNextAddText, Text::WhatsNextAddMembers, "addMembersButton",
     NextStep::AddMembers},
    {"document-import", Text::WhatsNextImportText, Text::WhatsNextImport, "importMembersButton",
     NextStep::ImportMembers},
    {"internet-web-browser", Text::WhatsNextWebFormText, Text::WhatsNextWebFormHelp, "webFormHelpButton",
     NextStep::None},
};

} // namespace

WhatsNext::WhatsNext(WizardRun& run, QWidget* parent) : QDialog(parent), m_run(run)
{
    setObjectName(QStringLiteral("whatsNextDialog"));
    setWindowTitle(run.T(Text::WhatsNextCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new widgets::StaticHeader(run.T(Text::WhatsNextHeading)));
    layout->addSpacing(fontMetrics().height() / 2);

    auto* grid = new QGridLayout;
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    int row = 0;
    for (const Offer& offer : kOffers) {
        auto* icon = new QLabel;
        icon->setPixmap(QIcon::fromTheme(QLatin1String(offer.icon)).pixmap(iconSize, iconSize));
        auto* text = new QLabel(run.T(offer.text));
        text->setWordWrap(true);
        auto* button = new QPushButton(run.T(offer.button));
        button->setObjectName(QLatin1String(offer.buttonName));
        button->setAutoDefault(false);
        grid->addWidget(icon, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1);
        grid->addWidget(button, row, 2, Qt::AlignVCenter);
        const NextStep step = offer.step;
        connect(button, &QPushButton::clicked, this, [this, step] {
            if (step == NextStep::None)
                m_run.OpenHelp(this, m_run.T(storage::Text::WebFormHelpAddress));
            else
                Choose(step);
        });
        if (row++ == 0)
            button->setFocus();
    }
    grid->setColumnStretch(1, 1);
    // Room for the texts to run over two lines at most, in either language.
    setMinimumWidth(fontMetrics().averageCharWidth() * 80);
    layout->addLayout(grid);
    layout->addStretch();

    auto* bottom = new QDialogButtonBox;
    auto* dontShow = bottom->addButton(run.T(Text::WhatsNextDontShow), QDialogButtonBox::ResetRole);
    dontShow->setObjectName(QStringLiteral("dontShowAgainButton"));
    dontShow->setAutoDefault(false);
    auto* close = bottom->addButton(run.T(Text::WhatsNextClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(bottom);

    connect(dontShow, &QPushButton::clicked, this, &WhatsNext::HideForGood);
    connect(bottom, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void WhatsNext::Choose(NextStep step)
{
    m_choice = step;
    accept();
}

void WhatsNext::HideForGood()
{
    HideWhatsNext(m_run.localSettingsPath);
    m_choice = NextStep::None;
    reject();
}

} // namespace calvetta::wizard
