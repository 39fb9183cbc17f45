#include "data/cadastro/importacao.h"

#include "common/cp1252.h"
#include "common/routines_text.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <vector>

namespace velto::importacao {

namespace {

QString textoDoArquivo(const QString &arquivo)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(arquivo, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, file.errorString()));
    // a Unicode signature names the encoding; without one the file is Windows-1252
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    return cp1252::decode(bytes);
}

bool vazio(const QVariant &v)
{
    return v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

// The staged value as the register's text rule reads it.
QString textoDoValor(const QVariant &v, FieldType tipo)
{
    if (isTextType(tipo))
        return v.toString();
    const bool decimal = tipo == FieldType::Money || tipo == FieldType::Float;
    return formatFieldValue(v, tipo, decimal ? QStringLiteral("0.####") : QString());
}

} // namespace

bool importado(const Field &campo)
{
    return campo.isUserData();
}

void preparar(const DataSet &cadastro, DataSet &importar)
{
    importar.close();
    importar.setIndexFieldNames(QString());
    importar.setIndexName(QString());
    for (const IndexDef &indice : importar.indexDefs())
        importar.deleteIndex(indice.name);
    importar.clearFields();
    // the staging rows are the user's to correct before anything is written
    importar.setReadOnly(false);
    importar.setAllowedChanges(true, true, true);
    importar.addField(FieldDef(CampoLinha, FieldType::Integer, 0, QStringLiteral("Linha")).asReadOnly());
    importar.addField(FieldDef(CampoErro, FieldType::String, 0, QStringLiteral("Erro")).asReadOnly()
                          .withDisplayWidth(40));
    for (int i = 0; i < cadastro.fieldCount(); ++i) {
        const FieldDef &origem = cadastro.field(i).def();
        // texts unlimited: one too long for its column is reported, never cut
        FieldDef def(origem.name, origem.type, 0, origem.label);
        def.displayWidth = cadastro.field(i).displayWidth();
        def.alignment = origem.alignment;
        def.displayFormat = origem.displayFormat;
        def.editFormat = origem.editFormat;
        def.visible = origem.visible;
        importar.addField(def);
    }
    importar.createDataSet();
}

void ler(const QString &arquivo, const DataSet &cadastro, DataSet &importar,
         const std::function<void(int, const QString &)> &progresso)
{
    const QStringList linhas = splitLines(textoDoArquivo(arquivo));
    const int campos = cadastro.fieldCount();
    Field &linhaDoArquivo = importar.fieldByName(CampoLinha);
    Field &erro = importar.fieldByName(CampoErro);

    importar.disableControls();
    const auto reativar = qScopeGuard([&] { importar.enableControls(); });
    for (int n = 1; n < linhas.size(); ++n) {   // the first line holds the labels
        const QString &linha = linhas[n];
        if (progresso)
            progresso(n + 1, linha);
        if (trimControl(linha).isEmpty())
            continue;

        QStringList erros;
        int pedacos = ContarCaractere(linha, QLatin1Char(';')) + 1;
        // every value is followed by ";", so the piece after the last one is no value
        if (pedacos > 1 && PegarCampo(linha, pedacos, QLatin1Char(';')).isEmpty())
            --pedacos;
        // a misplaced ";" shifts every later value: then only the count is worth saying
        const bool alinhada = pedacos == campos;
        if (!alinhada)
            erros << QStringLiteral("A linha tem %1 campos; o cadastro tem %2").arg(pedacos).arg(campos);

        importar.append();
        linhaDoArquivo.setValue(n + 1);
        for (int j = 0; j < campos; ++j) {
            const Field &destino = cadastro.field(j);
            Field &alvo = importar.field(j + CamposProprios);
            const bool conta = alinhada && importado(destino);
            const QString pedaco = j < pedacos ? PegarCampo(linha, j + 1, QLatin1Char(';')) : QString();
            if (!pedaco.isEmpty()) {
                if (isTextType(destino.type())) {
                    if (conta && !destino.setText && destino.type() != FieldType::Memo && destino.size() > 0
                        && pedaco.size() > destino.size())
                        erros << QStringLiteral("O campo '%1' tem mais de %2 caracteres")
                                     .arg(destino.displayLabel()).arg(destino.size());
                    alvo.setValue(pedaco);
                } else {
                    try {
                        alvo.setValue(parseFieldText(pedaco, destino.type()));
                    } catch (const DataError &e) {
                        if (conta)
                            erros << QStringLiteral("Campo '%1': %2").arg(destino.displayLabel(), e.message());
                    }
                }
            }
            if (conta && destino.isRequired() && vazio(alvo.value()))
                erros << QStringLiteral("O campo '%1' deve ter um valor").arg(destino.displayLabel());
        }
        if (!erros.isEmpty())
            erro.setValue(erros.join(QStringLiteral("; ")));
        importar.post();
    }
}

int linhasComErro(const DataSet &importar)
{
    const Field *erro = importar.findField(CampoErro);
    if (!erro || !importar.isActive())
        return 0;
    int total = 0;
    for (int pos = 0; pos < importar.rowCount(); ++pos)
        if (!importar.valueAt(pos, erro->index()).toString().trimmed().isEmpty())
            ++total;
    return total;
}

int gravar(DataSet &importar, DataSet &cadastro)
{
    importar.checkBrowseMode();
    cadastro.checkBrowseMode();
    const int erro = importar.fieldByName(CampoErro).index();
    const int linha = importar.fieldByName(CampoLinha).index();

    std::vector<Bookmark> gravados;
    cadastro.disableControls();
    const auto reativar = qScopeGuard([&] { cadastro.enableControls(); });
    for (int pos = 0; pos < importar.rowCount(); ++pos) {
        if (!importar.valueAt(pos, erro).toString().trimmed().isEmpty())
            continue;
        try {
            cadastro.append();
            for (int j = 0; j < cadastro.fieldCount(); ++j) {
                Field &destino = cadastro.field(j);
                if (!importado(destino))
                    continue;
                const QVariant valor = importar.valueAt(pos, j + CamposProprios);
                if (valor.isNull())
                    destino.clear();
                // a joined column is copied as it stands: its lookup would replace the key
                // read from the same line (and query the database once per column and row)
                else if (destino.setText && destino.kind() != FieldKind::Joined)
                    destino.setEditText(textoDoValor(valor, destino.type()));
                else
                    destino.setValue(valor);
            }
            cadastro.post();
            gravados.push_back(cadastro.bookmark());
        } catch (const Error &e) {
            // take back what this import appended: the register is as it was before
            cadastro.cancel();
            for (auto it = gravados.rbegin(); it != gravados.rend(); ++it) {
                cadastro.gotoBookmark(*it);
                cadastro.revertRecord();
            }
            importar.setRecNo(pos);
            importar.edit();
            importar.field(erro).setValue(e.message());
            importar.post();
            throw Error(QStringLiteral("Linha %1: %2").arg(importar.valueAt(pos, linha).toString(), e.message()));
        }
    }
    return int(gravados.size());
}

} // namespace velto::importacao
