#pragma once

#include "framework/tfdialogo.h"
#include "reporting/reportsystem.h"
#include "reporting/shopidentity.h"

#include <functional>
#include <optional>

class BobinaTxt;
class QGridLayout;
class QLineEdit;
class QToolButton;
class TdmR;

namespace velto {
class CodeNameLookup;
class DataSet;
}

// The base of the report dialogs: the run every one of them shares around its own rows and
// pages. The rows are TdmA's cdsRelatorio.
class ReportDialog : public TfDialogo
{
    Q_OBJECT

public:
    using TfDialogo::TfDialogo;

protected:
    // The controls by which the dialog picks one row of a register by code and name, named
    // after the register ("Vendedor"): the code edit e<Name>Codigo (digits only, at most 10),
    // the name edit e<Name>Nome (at most 30), the command a<Name> on its key with its button
    // sbt<Name>, and the lookups of both edits.
    struct RegisterPicker
    {
        QString name;
        QLineEdit *codigo = nullptr;
        QLineEdit *nome = nullptr;
        QAction *action = nullptr;
        QToolButton *button = nullptr;
        velto::CodeNameLookup *lookup = nullptr;

        // The label "&<Name>", the two edits and the button on `row` of `grid`.
        void place(QGridLayout *grid, int row) const;
    };
    // The command runs `execute` when a register window is listed under its name (see
    // registerWindows()) and is off otherwise; the lookups read the register with `select`
    // (up to its WHERE) and give the row found to `fill`.
    RegisterPicker addRegisterPicker(const QString &name, Qt::Key key, const QString &select,
                                     std::function<void(const velto::DataSet &row)> fill,
                                     std::function<void()> execute);

    // The start of a run: the base dialog's OK step; then an edit of `lookup` left with a value
    // that was not found stops the run without a word (its own box was shown), and `open`
    // finding no rows stops it with "Não encontrou registro", the rows closed. The dialog stays
    // open after a stop.
    void startRun(velto::CodeNameLookup &lookup, const std::function<bool()> &open);

    // One page report of the rows.
    struct PageRun
    {
        QString title;
        velto::ReportSystem::Handler header;
        velto::ReportSystem::Handler body;
        std::optional<double> sideMargins;          // left and right, in mm; the engine's otherwise
        std::function<void(TdmR &run)> afterOutput; // once output was made (not when cancelled)
    };
    // Runs it into dmR; the rows are closed and dmR freed whatever happens.
    static void printPages(const PageRun &run);

    // The shop as the settings row describes it, under the name of this session's shop.
    static velto::ShopIdentity shop();

    // The page's receipt line, two lines below the current one.
    static void pageReceipt(velto::ReportCanvas &canvas);
    // The roll's closing options: the shop's messages that are set and a rule; the receipt's
    // lines and a rule.
    static void rollMessages(BobinaTxt &roll, const velto::ShopIdentity &shop);
    static void rollReceipt(BobinaTxt &roll);
};
