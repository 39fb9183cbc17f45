#pragma once

#include "admin/trabalhoservidor.h"
#include "data/firebird/services.h"
#include "framework/tfbase.h"

#include <QDateTime>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The database maintenance window "Banco Dados": backup, restore, repair and the server tools
// (tfbancodadosferramentas.cpp), each logged on "&Monitor" inside its timing frame. The server work runs on a
// thread of its own, so the window answers (and "Cancelar" stops the run) meanwhile.
class TfBancoDados : public TfBase
{
    Q_OBJECT

public:
    explicit TfBancoDados(QWidget *parent = nullptr);

    QTabWidget *pcBancoDados;
    QWidget *tsBackup, *tsRestaurar, *tsReparar, *tsFerramentas, *tsMonitor;

    QLineEdit *eBackupOrigem, *eBackupDestino;
    QCheckBox *cbIgnoreChecksums, *cbIgnoreLimbo, *cbMetadataOnly, *cbNoGarbageCollect,
        *cbOldDescriptions, *cbNonTransportable, *cbConvert, *cbExpand, *cbNoTriggers, *cbZip;

    QLineEdit *eRestaurarOrigem, *eRestaurarDestino;
    QComboBox *cbPageSize;
    QLineEdit *eRestaurarPageBufers;
    QCheckBox *cbDeactivateIdx, *cbNoShadow, *cbNoValidity, *cbOneAtATime, *cbReplace,
        *cbUseAllSpace, *cbValidate, *cbFixFSSData, *cbFixFSSMetadata, *cbMetadataOnlyRestaurar;

    QCheckBox *cbValidateFull, *cbValidatePages, *cbMendRecords, *cbIgnoreChecksum, *cbKillShadows;
    QLineEdit *ePageBuffers, *eSweep;

    QPlainTextEdit *mMonitor;
    QPushButton *bCancelar;
    QFileDialog *odBancoDados;

    QAction *aBackupOrigem, *aBackupDestino, *aRestaurarOrigem, *aRestaurarDestino;
    QAction *aBackup, *aRestaurar, *aCancelar;
    QAction *aReparar, *aPageBuffers, *aSweep, *aGC, *aShutdown, *aStart, *aBufferWrite, *aForceWrite;
    QAction *aOpen, *aClose, *aAtivarIndice, *aAtivarTrigger, *aGenerator, *aPropriedades, *aListConexao,
        *aListTransaction, *aDesconectar, *aCompactar;

    QString PastaBackup;
    int TotalTransaction = 0;
    bool bClear = true;

    // The service set-up every logged server operation of the window shares: the log
    // cleared (when `limpar`) and shown, the busy cursor, the timing frame around `work`
    // titled `titulo`; the work's lines arrive as it writes them. A failure ends the frame
    // early and goes on to the caller.
    void executarNoServidor(const QString &titulo, bool limpar, const velto::ServerWork::Work &work);
    bool executando() const { return m_trabalho.isRunning(); }
    void Progress(const QString &AMessage);

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    QWidget *montarBackup();
    QWidget *montarRestaurar();
    QWidget *montarMonitor();
    QWidget *montarReparar();
    QWidget *montarFerramentas();
    void criarAcoesFerramentas();
    void marcarReparo();
    static velto::fb::ConnectionParams servidor();

    void aRepararExecute();
    void aPageBuffersExecute();
    void aSweepExecute();
    void aGCExecute();
    void aShutdownExecute();
    void aStartExecute();
    void aBufferWriteExecute();
    void aForceWriteExecute();
    void aOpenExecute();
    void aCloseExecute();
    void aAtivarIndiceExecute();
    void aAtivarTriggerExecute();
    void aGeneratorExecute();
    void aPropriedadesExecute();
    QStringList aListConexaoExecute();
    QStringList aListTransactionExecute();
    void aDesconectarExecute();
    void aCompactarExecute();
    // A server setting of the database, in its own frame.
    void comandoNoServidor(const QString &titulo, bool limpar, const QStringList &linhas,
                           const std::function<void(velto::fb::Services &, const velto::ServerWork::Line &)> &comando);

    // The page buffers typed in `edit` for the restore (0 keeps the server's default; an
    // empty edit is no number) or for "Page Buffers" (an empty edit keeps 10000). Anything
    // outside what the server can hold is refused, the focus back on the edit.
    int pageBuffersDigitados(QLineEdit *edit, bool restauracao);
    void escolherArquivo(QLineEdit *edit, bool banco, bool salvar);
    void aBackupExecute();
    void aRestaurarExecute();

    velto::ServerWork m_trabalho;
    QString m_proposta;          // the backup file proposed at the last show
    QDateTime m_quandoProposta;
};
