#include "gui/tabs/list_filter.h"

#include "texts/tavo_texts.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace calvetta::gui {

bool FillListFilter(QComboBox& combo, const AppState& state)
{
    const QString chosen = FilterListId(combo);
    const QSignalBlocker quiet(combo);
    combo.clear();
    combo.addItem(state.texts[Text::AllLists], QString());
    for (const storage::CListRecord& list : state.lists.records())
        combo.addItem(list.main.name, list.main.identifier);
    const int index = combo.findData(chosen);
    combo.setCurrentIndex(index < 0 ? 0 : index);
    return index < 0 && !chosen.isEmpty();
}

QString FilterListId(const QComboBox& combo)
{
    return combo.currentData().toString();
}

} // namespace calvetta::gui
