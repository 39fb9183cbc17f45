#pragma once

#include "framework/tfdialogo.h"

#include <memory>

class QListWidget;
class QToolButton;

namespace velto {
class ColumnListReport;
class DataSet;
class ReportCanvas;
} // namespace velto

// The generic list report: the user checks the fields of a window's dataset to print and puts
// them in order; OK prints them as a column list with totals through the report engine.
class TfRelatorio : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfRelatorio(QWidget *parent = nullptr);
    ~TfRelatorio() override;

    // What every launcher does: a dialog without owner over `dataSet`, captioned like the
    // launching window, one unchecked entry per field, the first one selected; shown modally.
    static void Executar(velto::DataSet &dataSet, const QString &caption);

    velto::DataSet *cdsRelatorio = nullptr;   // the rows to print; not owned

    QListWidget *clbCampo;   // text: display label; Qt::UserRole: field index; checked: printed
    QToolButton *sbtMoverCima;
    QToolButton *sbtMoverBaixo;
    QAction *aMoverCima;
    QAction *aMoverBaixo;

    void CarregarCampos();   // one unchecked entry per field of cdsRelatorio, the first selected
    void aMoverCimaExecute();
    void aMoverBaixoExecute();
    void aOKExecute() override;
    void RelatorioPrintHeader(velto::ReportCanvas &canvas);
    void RelatorioPrint(velto::ReportCanvas &canvas);

protected:
    void FormShow() override;

private:
    void move(int step);
    QList<int> checkedFields() const;

    std::unique_ptr<velto::ColumnListReport> m_report;   // during a run
};
