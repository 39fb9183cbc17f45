#pragma once

#include "common/money.h"
#include "data/dataset/fieldtype.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

namespace velto {

class DataSet;

// What a field is, given in code (a table's field list) or built at run time (imports,
// free queries). Everything a grid, an export or a provider needs to know about a column.
struct FieldDef
{
    FieldDef(QString name = QString(), FieldType type = FieldType::String, int size = 0,
             QString label = QString())
        : name(std::move(name)), type(type), size(size), label(std::move(label)) {}

    // chained, so a table's field list reads like its definition
    FieldDef &asRequired() { required = true; return *this; }
    FieldDef &asReadOnly() { readOnly = true; return *this; }
    FieldDef &asHidden() { visible = false; return *this; }
    FieldDef &asServerFilled() { serverFilled = true; return *this; }
    FieldDef &asWrittenIfUnchanged() { writtenIfUnchanged = true; return *this; }
    FieldDef &asJoined() { kind = FieldKind::Joined; return *this; }
    FieldDef &asCalculated() { kind = FieldKind::Calculated; return *this; }
    FieldDef &withDisplayFormat(const QString &f) { displayFormat = f; return *this; }
    FieldDef &withEditFormat(const QString &f) { editFormat = f; return *this; }
    FieldDef &withEditMask(const QString &m) { editMask = m; return *this; }
    FieldDef &withDisplayWidth(int w) { displayWidth = w; return *this; }

    QString name;
    FieldType type = FieldType::String;
    int size = 0;                   // characters of a text field
    QString label;                  // display label; the name when empty
    FieldKind kind = FieldKind::Data;
    bool required = false;
    bool readOnly = false;          // the user cannot type into it
    bool visible = true;
    bool serverFilled = false;      // ID, CODIGO, SALDO: the database gives the value
    // The database keeps it from other rows (a balance, a count of copies): a change is written
    // only while the column still holds the value read, so nothing others added is wiped.
    bool writtenIfUnchanged = false;
    int displayWidth = 0;           // characters; 0 picks one from the type
    Qt::Alignment alignment = {};   // empty picks one from the type
    QString displayFormat;          // ",##0.00"
    QString editFormat;             // "0.00"
    QString editMask;               // "99/99/9999;1; "
    QString updateName;             // the table column written; the field's name when empty
};

// One column of a dataset: its definition, the value in the dataset's current row, and the
// hooks through which every typed text passes (so the S/N, CPF/CNPJ and phone rules run on
// every write, whichever grid, edit or command typed it).
class Field
{
public:
    using GetText = std::function<QString(const Field &, bool display)>;
    using SetText = std::function<void(Field &, const QString &text)>;
    using Validate = std::function<void(const Field &, const QVariant &newValue)>;
    using Changed = std::function<void(Field &)>;

    Field(DataSet *dataSet, int index, FieldDef def);

    const FieldDef &def() const { return m_def; }
    FieldDef &def() { return m_def; }
    const QString &name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    QString displayLabel() const { return m_def.label.isEmpty() ? m_def.name : m_def.label; }
    int displayWidth() const;
    Qt::Alignment alignment() const;
    bool isRequired() const { return m_def.required; }
    bool isReadOnly() const { return m_def.readOnly; }
    bool isVisible() const { return m_def.visible; }
    bool isCalculated() const { return m_def.kind == FieldKind::Calculated; }
    // A value the user gives (typed, cloned, imported), not one computed or filled by the database.
    bool isUserData() const { return !isCalculated() && !m_def.readOnly && !m_def.serverFilled; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_dataSet; }

    // Where the column came from in the last query (set by the provider).
    QString originTable;
    QString originColumn;

    // The current row (or the row a view or the calculate hook is reading).
    QVariant value() const;
    QVariant oldValue() const;   // the value before the row's pending change
    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    // What asString and asInteger give for `value` held by this field.
    QString stringOf(const QVariant &value) const { return defaultTextOf(value, false); }
    qint64 integerOf(const QVariant &value) const;
    double asFloat() const;
    Money asMoney() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Code writes: the dataset must be editing or inserting (or calculating, for calculated
    // fields). The validate hook may refuse; the change hook follows.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    // Text as shown (display) and as edited, through the get-text hook when there is one.
    QString displayText() const;
    QString editText() const;
    QString defaultText(bool display) const;
    QString defaultTextOf(const QVariant &value, bool display) const;
    // A typed text: through the set-text hook when there is one, else parsed by type.
    // Refused for a read-only field.
    void setEditText(const QString &text);
    void setDefaultText(const QString &text);

    // Asks whatever control edits this field to take the focus (the required check).
    void focusControl();

    GetText getText;
    SetText setText;
    Validate validate;
    Changed changed;

private:
    // The whole number the row stands on holds in a column kept as one (an integer, money in
    // ten-thousandths), read in place; nothing when the value is elsewhere (an edit buffer).
    std::optional<qint64> storedWhole() const;

    DataSet *m_dataSet;
    int m_index;
    FieldDef m_def;
};

} // namespace velto
