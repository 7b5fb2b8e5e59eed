// The gallery is laid out as a header band, two lines of explanation, the import row, the list beside
// the preview, and the two block options above the buttons. The legend of the "-Clean" templates sits
// to the right of the explanation, in the place of the icon, and shows only while such a template is
// selected.
#include "editor/design/template_gallery_dialog.h"

#include "texts/editor_texts.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvetta::editor {
namespace {

// The legend's colours, as the "-Clean" templates use them.
struct Swatch
{
    const char* objectName;
    QColor colour;
    Text label;
};
const Swatch kSwatches[] = {
    {"backgroundSwatch", QColor(220, 220, 220), Text::GalleryLegendBackground},
    {"contentSwatch", QColor(173, 216, 230), Text::GalleryLegendContent},
    {"accentSwatch", QColor(70, 130, 180), Text::GalleryLegendAccent},
};

enum Column
{
    NameColumn,
    FieldColumn,
    KindColumn,
};
constexpr int kColumnWidths[] = {220, 220, 85};
constexpr QSize kPreviewSize(260, 300);

QString KindShown(const storage::LanguageTexts& texts, const QString& kind)
{
    if (kind == QLatin1String("RES"))
        return texts[Text::GalleryKindResponsive];
    if (kind == QLatin1String("STA"))
        return texts[Text::GalleryKindStatic];
    return kind;
}

} // namespace

TemplateGallery::TemplateGallery(EditorContext& context, const QString& templatesFolder, bool sourceMode,
                                 QWidget* parent)
    : QDialog(parent), m_context(context), m_templates(FindTemplates(templatesFolder))
{
    setObjectName(QStringLiteral("templateGallery"));
    BuildControls();
    SetTexts();
    FillList();
    m_sourceModeCheck->setChecked(sourceMode);
    m_unsubscribeCheck->setChecked(true);
    m_infoCheck->setChecked(false);
    ShowLegend(false);
    resize(880, 600);
    // The choice is made in the list: the arrow keys and typed names reach it from the start.
    m_list->setFocus();
}

void TemplateGallery::BuildControls()
{
    m_header = new widgets::StaticHeader({}, this);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("galleryIcon"));
    m_icon->setPixmap(QIcon::fromTheme(QStringLiteral("text-html")).pixmap(48, 48));
    m_intro = new QLabel(this);
    m_kinds = new QLabel(this);
    for (QLabel* label : {m_intro, m_kinds})
        label->setWordWrap(true);

    m_importButton = new QPushButton(this);
    m_importButton->setObjectName(QStringLiteral("importCustomButton"));
    m_sourceModeCheck = new QCheckBox(this);
    m_sourceModeCheck->setObjectName(QStringLiteral("sourceModeCheck"));

    auto* legend = new QGridLayout;
    for (int row = 0; row < int(std::size(kSwatches)); ++row) {
        auto* swatch = new QLabel(this);
        swatch->setObjectName(QLatin1String(kSwatches[row].objectName));
        swatch->setFixedSize(36, 20);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, kSwatches[row].colour);
        swatch->setPalette(palette);
        swatch->setFrameShape(QFrame::Box);
        auto* label = new QLabel(this);
        legend->addWidget(swatch, row, 0);
        legend->addWidget(label, row, 1);
        m_legend << swatch << label;
        m_legendLabels << label;
    }

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnCount(int(std::size(kColumnWidths)));
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
        m_list->setColumnWidth(column, kColumnWidths[column]);
    m_list->header()->setSectionsClickable(false);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(NameColumn, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(false);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("templatePreview"));
    m_preview->setFixedSize(kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    m_infoCheck = new QCheckBox(this);
    m_infoCheck->setObjectName(QStringLiteral("infoBlockCheck"));
    m_unsubscribeCheck = new QCheckBox(this);
    m_unsubscribeCheck->setObjectName(QStringLiteral("unsubscribeBlockCheck"));
    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* explanation = new QVBoxLayout;
    explanation->addWidget(m_header);
    explanation->addWidget(m_intro);
    explanation->addWidget(m_kinds);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_importButton);
    importRow->addWidget(m_sourceModeCheck, 1);
    explanation->addLayout(importRow);
    auto* top = new QHBoxLayout;
    top->addLayout(explanation, 1);
    top->addSpacing(12);
    top->addLayout(legend);
    top->addWidget(m_icon, 0, Qt::AlignTop);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addWidget(m_preview, 0, Qt::AlignTop);

    auto* options = new QVBoxLayout;
    options->addWidget(m_infoCheck);
    options->addWidget(m_unsubscribeCheck);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(options, 1);
    bottom->addWidget(m_okButton, 0, Qt::AlignBottom);
    bottom->addWidget(m_cancelButton, 0, Qt::AlignBottom);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(middle, 1);
    page->addLayout(bottom);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TemplateGallery::OnSelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TemplateGallery::OnDoubleClicked);
    connect(m_importButton, &QPushButton::clicked, this, &TemplateGallery::OnImportCustom);
    connect(m_okButton, &QPushButton::clicked, this, &TemplateGallery::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &TemplateGallery::reject);
}

void TemplateGallery::SetTexts()
{
    const auto& texts = m_context.texts;
    setWindowTitle(texts[Text::GalleryCaption]);
    m_header->setText(texts[Text::GalleryHeader]);
    m_header->setFont(m_context.fonts.header);
    const std::pair<QWidget*, Text> captions[] = {
        {m_intro, Text::GalleryIntro},
        {m_kinds, Text::GalleryKinds},
        {m_okButton, Text::GalleryOk},
        {m_cancelButton, Text::GalleryCancel},
        {m_sourceModeCheck, Text::GallerySourceMode},
        {m_importButton, Text::GalleryImportCustom},
        {m_unsubscribeCheck, Text::GalleryUnsubscribeBlock},
        {m_infoCheck, Text::GalleryInfoBlock},
        {m_legendLabels[0], Text::GalleryLegendBackground},
        {m_legendLabels[1], Text::GalleryLegendContent},
        {m_legendLabels[2], Text::GalleryLegendAccent},
    };
    for (const auto& [control, text] : captions) {
        control->setProperty("text", texts[text]);
        control->setFont(m_context.fonts.dialog);
    }
    m_list->setFont(m_context.fonts.list);
    m_list->setHeaderLabels(
        {texts[Text::GalleryColumnName], texts[Text::GalleryColumnField], texts[Text::GalleryColumnKind]});
}

void TemplateGallery::FillList()
{
    for (std::size_t index = 0; index < m_templates.size(); ++index) {
        const TemplateEntry& entry = m_templates[index];
        auto* row = new QTreeWidgetItem(
            m_list, QStringList{entry.name, entry.field, KindShown(m_context.texts, entry.kind)});
        row->setData(NameColumn, Qt::UserRole, qulonglong(index));
    }
}

void TemplateGallery::OnSelectionChanged()
{
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_choice.file.clear();
        m_okButton->setEnabled(false);
        return;
    }
    const TemplateEntry& entry = m_templates[selected.first()->data(NameColumn, Qt::UserRole).toULongLong()];
    const QPixmap picture(entry.preview);
    m_preview->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(m_preview->contentsRect().size(),
                                                           Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_choice.file = entry.path;
    m_okButton->setEnabled(true);
    ShowLegend(entry.clean);
}

void TemplateGallery::OnDoubleClicked()
{
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_choice.file.clear();
        return;
    }
    m_choice.file = m_templates[selected.first()->data(NameColumn, Qt::UserRole).toULongLong()].path;
    accept();
}

void TemplateGallery::OnImportCustom()
{
    const QString file = m_context.files.OpenFile(this, m_context.texts[Text::GalleryImportCustom],
                                                  QStringLiteral("Webpages (*.htm *.html);;All Files (*)"),
                                                  QStringLiteral("/"));
    if (file.isEmpty())
        return;
    m_choice.file = file;
    accept();
}

void TemplateGallery::ShowLegend(bool shown)
{
    for (QWidget* part : m_legend)
        part->setVisible(shown);
    m_icon->setVisible(!shown);
}

void TemplateGallery::accept()
{
    m_choice.sourceMode = m_sourceModeCheck->isChecked();
    m_choice.unsubscribeBlock = m_unsubscribeCheck->isChecked();
    m_choice.infoBlock = m_infoCheck->isChecked();
    QDialog::accept();
}

TemplateChoice TemplateGallery::choice() const
{
    return m_choice;
}

} // namespace calvetta::editor
