#pragma once

#include "framework/tfbase.h"

#include <functional>

class QPushButton;
class TMDBGrid;

namespace velto {
class DataSet;
}

// The preview of imported rows: the staging rows in a grid (lines with an error drawn red),
// where the user may still correct, sort, fill or delete rows before confirming. Nothing is
// written while it is open; OK hands the rows to the caller's confirmation, Cancel drops them.
class TfImportar : public TfBase
{
    Q_OBJECT

public:
    explicit TfImportar(QWidget *parent = nullptr);

    TMDBGrid *dbgImportar;
    QWidget *pImportar;
    QPushButton *bOK;
    QPushButton *bCancelar;
    QAction *aRelatorio;

    // dsImportar: the staging rows shown (TdmA.cdsImportar), bound by the caller.
    void setDataSet(velto::DataSet *dsImportar);
    velto::DataSet *dataSet() const { return m_dataSet; }

    // What OK does before the preview closes with mrOk: false (or a failure, which is shown)
    // keeps the preview open so the user can correct or delete rows.
    std::function<bool()> confirmar;

    void aRelatorioExecute();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void executarOK();

    velto::DataSet *m_dataSet = nullptr;
};
