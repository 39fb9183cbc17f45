/*
 * Keeps the states of option controls in the registry, one integer per named control, under a key
 * per window. A static table maps each exact class name to a pair of read and write functions, and
 * registerControlKind extends that same table. kindOf picks the table entry for an object, and the
 * restore and save functions walk every descendant of the window through it, keyed by object name.
 * Controls sharing an object name therefore share one registry value.
 */
#include "framework/controlstates.h"

#include "common/error.h"
#include "common/log.h"
#include "common/registry.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QRadioButton>

#include <cstring>

namespace velto {

namespace {

// One entry per kept class: the exact class name from the meta-object and how to convert the state
// to and from an integer.
struct Kind
{
    const char *className;
    std::function<int(QObject *)> read;
    std::function<void(QObject *, int)> write;
};

// Check box states as the registry keeps them: 0 unchecked, 1 checked, 2 grayed.
int checkStateValue(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}

Qt::CheckState checkStateOf(int v)
{
    return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QList<Kind> &kinds()
{
    // Built once on first use; kindOf returns the first entry whose name matches, so entries that
    // come earlier win.
    static QList<Kind> k = {
        {"QRadioButton", [](QObject *o) { return int(static_cast<QRadioButton *>(o)->isChecked()); },
         [](QObject *o, int v) { static_cast<QRadioButton *>(o)->setChecked(v != 0); }},
        {"QCheckBox", [](QObject *o) { return checkStateValue(static_cast<QCheckBox *>(o)->checkState()); },
         [](QObject *o, int v) {
             auto *box = static_cast<QCheckBox *>(o);
             // A grayed value turns tristate on before the state is set, so a box saved grayed is
             // restored grayed.
             if (v == 2)
                 box->setTristate(true);
             box->setCheckState(checkStateOf(v));
         }},
        {"QComboBox", [](QObject *o) { return static_cast<QComboBox *>(o)->currentIndex(); },
         [](QObject *o, int v) {
             auto *combo = static_cast<QComboBox *>(o);
             // -1, meaning no item, is allowed; with 3 items, -1 to 2 are set, while 5 is only
             // logged.
             if (v >= -1 && v < combo->count())
                 combo->setCurrentIndex(v);
             else
                 qCWarning(lcHandled) << "control state not restored:" << o->objectName() << "has no item" << v;
         }},
        {"velto::RadioGroup", [](QObject *o) { return static_cast<RadioGroup *>(o)->itemIndex(); },
         [](QObject *o, int v) {
             // An index the group refuses is logged rather than thrown, so the restore goes on.
             if (!static_cast<RadioGroup *>(o)->setItemIndex(v))
                 qCWarning(lcHandled) << "control state not restored:" << o->objectName() << "has no item" << v;
         }},
        {"velto::DatePicker", [](QObject *o) { return int(static_cast<DatePicker *>(o)->isChecked()); },
         [](QObject *o, int v) { static_cast<DatePicker *>(o)->setChecked(v != 0); }},
        {"QAction", [](QObject *o) { return int(static_cast<QAction *>(o)->isChecked()); },
         [](QObject *o, int v) { static_cast<QAction *>(o)->setChecked(v != 0); }},
    };
    return k;
}

const Kind *kindOf(QObject *o)
{
    // The object name is the registry value name, so unnamed objects are never kept.
    if (o->objectName().isEmpty())
        return nullptr;
    const char *name = o->metaObject()->className();
    for (const Kind &k : kinds())
        if (std::strcmp(k.className, name) == 0) {
            // Only actions that check themselves when triggered keep a state.
            if (std::strcmp(name, "QAction") == 0 && !static_cast<QAction *>(o)->isCheckable())
                return nullptr;
            return &k;
        }
    return nullptr;
}

QString keyPath(const QString &windowName)
{
    return QString(ProgramKey) + u'\\' + windowName;
}

} // namespace

void restoreControls(QObject *window, const QString &windowName)
{
    RegistryKey key(keyPath(windowName));
    // With no saved key, every control keeps its current state.
    if (!key.exists())
        return;
    // Covers all descendants, not only direct children.
    const QList<QObject *> all = window->findChildren<QObject *>();
    for (QObject *o : all) {
        const Kind *kind = kindOf(o);
        if (!kind || !key.contains(o->objectName()))
            continue;
        bool ok = false;
        // If the value fails to convert, the restore throws, and the controls already visited keep
        // the states they were given.
        const int v = key.value(o->objectName()).toString().toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("Tipo de dado inválido para '%1'").arg(o->objectName()));
        kind->write(o, v);
    }
}

void saveControls(QObject *window, const QString &windowName)
{
    RegistryKey key(keyPath(windowName));
    const QList<QObject *> all = window->findChildren<QObject *>();
    // Two controls with the same name write to the same value, and the later one overwrites the
    // earlier.
    for (QObject *o : all)
        if (const Kind *kind = kindOf(o))
            key.setValue(o->objectName(), kind->read(o));
}

void forgetControls(const QString &windowName)
{
    RegistryKey(QString(ProgramKey)).deleteKey(windowName);
}

void registerControlKind(const char *className, std::function<int(QObject *)> read,
                         std::function<void(QObject *, int)> write)
{
    // Appended after the built-in kinds, so a class name already in the table is never reached
    // through this entry.
    kinds().append({className, std::move(read), std::move(write)});
}

} // namespace velto
