/*
 * Builds a row of tool buttons that drive a dataset's navigation and editing, and keeps their
 * enabling in step with it. The constructor makes one button per kButtons entry and routes each
 * click through click(). setDataSet subscribes updateButtons to each dataset signal that can
 * change position, row count or state. click refuses a disabled button, runs the dataset call,
 * turns a dataset Error into errorOccurred, and recomputes the enabling afterwards.
 */
#include "framework/datasetnavigator.h"

#include "data/dataset/dataerror.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace velto {

namespace {
// One button's object name, face text and tooltip. kButtons lists them in the order of the Button
// enum, so entry i belongs to Button(i).
struct ButtonText
{
    const char *objectName;
    const char *text;
    const char *hint;
};

constexpr std::array<ButtonText, DataSetNavigator::ButtonCount> kButtons{{
    {"nbFirst", "|<", "Primeiro"},
    {"nbPrior", "<", "Anterior"},
    {"nbNext", ">", "Próximo"},
    {"nbLast", ">|", "Último"},
    {"nbInsert", "+", "Inserir"},
    {"nbDelete", "-", "Excluir"},
    {"nbPost", "\u2713", "Gravar"},
    {"nbCancel", "x", "Cancelar"},
    {"nbRefresh", "\u21bb", "Atualizar"},
}};
} // namespace

DataSetNavigator::DataSetNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(kButtons[i].objectName));
        b->setText(QString::fromUtf8(kButtons[i].text));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        // With NoFocus, a click leaves keyboard focus on the control being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value, so each lambda clicks its own button.
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    updateButtons();
}

void DataSetNavigator::setDataSet(DataSet *dataSet)
{
    // Cuts every connection from the previous dataset to this widget, so a dataset left behind no
    // longer drives these buttons.
    if (m_dataSet)
        m_dataSet->disconnect(this);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::reset, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::rowInserted, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::rowsAppended, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::rowRemoved, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::currentChanged, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::stateChanged, this, &DataSetNavigator::updateButtons);
        connect(dataSet, &DataSet::rowChanged, this, &DataSetNavigator::updateButtons);
    }
    updateButtons();
}

void DataSetNavigator::updateButtons()
{
    DataSet *ds = m_dataSet;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool browsing = active && !editing;
    const int pos = active ? ds->recNo() : -1;
    const int rows = active ? ds->rowCount() : 0;
    // Example: with 5 rows at recNo 4, First and Prior are on and Next and Last off; recNo 0 gives
    // the reverse. When inactive, pos is -1 and rows is 0, so all four are off.
    m_buttons[First]->setEnabled(active && pos > 0);
    m_buttons[Prior]->setEnabled(active && pos > 0);
    m_buttons[Next]->setEnabled(active && pos >= 0 && pos < rows - 1);
    m_buttons[Last]->setEnabled(active && pos >= 0 && pos < rows - 1);
    m_buttons[Insert]->setEnabled(active && ds->canInsert());
    // Delete needs a row to delete as well as the dataset's permission.
    m_buttons[Delete]->setEnabled(active && ds->canDelete() && !ds->isEmpty());
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(browsing && bool(refresh));
}

void DataSetNavigator::click(Button which)
{
    DataSet *ds = m_dataSet;
    // A direct call to click() obeys the same enabling the buttons show.
    if (!ds || !m_buttons[which]->isEnabled())
        return;
    try {
        switch (which) {
        case First: ds->first(); break;
        case Prior: ds->prior(); break;
        case Next: ds->next(); break;
        case Last: ds->last(); break;
        case Insert: ds->insert(); break;
        case Delete:
            // With no confirmDelete callback the row is deleted at once; a false answer keeps it.
            if (!confirmDelete || confirmDelete())
                ds->deleteRecord();
            break;
        case Post: ds->post(); break;
        case Cancel: ds->cancel(); break;
        case Refresh: refresh(); break;
        // ButtonCount is no button; it is listed so the switch covers every enum value.
        case ButtonCount: break;
        }
    } catch (const Error &e) {
        emit errorOccurred(e.message());
        updateButtons();
        return;
    }
    updateButtons();
    // inserted follows only a successful insert, after the buttons already show the editing state.
    if (which == Insert)
        emit inserted();
}

} // namespace velto
