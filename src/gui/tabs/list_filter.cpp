#include "gui/tabs/list_filter.h"

#include "texts/tavo_texts.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace calvetta::gui {

void FillListFilter(QComboBox& combo, const AppState& state)
{
    const QSignalBlocker quiet(combo);
    combo.clear();
    combo.addItem(state.texts[Text::AllLists]);
    for (const storage::CListRecord& list : state.lists.records())
        combo.addItem(list.main.name);
    combo.setCurrentIndex(0);
}

QString FilterListId(const QComboBox& combo, const AppState& state)
{
    const int index = combo.currentIndex();
    const auto& lists = state.lists.records();
    if (index < 1 || index > static_cast<int>(lists.size()))
        return {};
    return lists[index - 1].main.identifier;
}

} // namespace calvetta::gui
