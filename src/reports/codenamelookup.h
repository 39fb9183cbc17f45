#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QLineEdit;
class TfCadastro;
class TfDialogo;

namespace velto {

class DataSet;

// The code and name edits of a report dialog that pick one row of a register (a seller, a
// customer, a return call): leaving the code edit looks the code up, leaving the second edit
// looks up what was typed there, the register's lookup and the paste take its current row. A
// row found goes to `fill`; none raises "Não encontrou" with the focus back on the edit that
// was left, and an Enter that left it so does not go on to OK. The second edit is looked up
// only when typed into: a value the lookup, the paste or a preset wrote stands as it is.
class CodeNameLookup : public QObject
{
public:
    using Fill = std::function<void(const DataSet &row)>;

    // What the second edit holds: a name, found anywhere in NOME; or the supplier's own number,
    // equal to CODIGOF, where a miss also clears the other edit, so no half of another row
    // stays beside the one that was not found.
    enum class Second { Name, OwnNumber };

    // `select` is the query up to its WHERE ("SELECT CODIGO, NOME FROM VENDEDOR ").
    CodeNameLookup(TfDialogo *dialog, QLineEdit *codigo, QLineEdit *nome, QString select, Fill fill,
                   Second second = Second::Name);

    void codigoExit();
    void nomeExit();
    // Shows the register the command `command` opens ("aVendedor", see registerWindows()) as
    // a modal lookup on the typed code, then takes its current row when that is a stored one.
    void fromRegister(const QString &command, const DataSet &rows);
    // The register's current row, when the focus is in one of the edits.
    void paste(const DataSet &rows);

    // Whether leaving an edit was refused since the last call; clears it.
    bool takeRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(QLineEdit *edit, QLineEdit *other, const QString &where, const QVariant &value);
    void take(const DataSet &rows);

    TfDialogo *m_dialog;
    QLineEdit *m_codigo;
    QLineEdit *m_nome;
    QString m_select;
    Fill m_fill;
    Second m_second;
    bool m_refused = false;   // an edit was left with a value that was not found
};

} // namespace velto
