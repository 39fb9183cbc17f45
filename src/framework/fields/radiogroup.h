#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace velto {

// A framed set of radio buttons, one per item, laid out down `columns` columns (the first
// column filled first); its value is the selected item's index (-1: none). Its control state
// is that index.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr, int columns = 1);

    int count() const;
    QString itemText(int index) const;
    int itemIndex() const;
    // -1 clears the selection; an index beyond the items changes nothing and returns false.
    bool setItemIndex(int index);

signals:
    // The user selected an item.
    void itemClicked(int index);

private:
    QButtonGroup *m_buttons;
    QStringList m_items;
};

} // namespace velto
