#include "data/cadastro/importacao.h"

#include "common/cp1252.h"
#include "common/routines_text.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"

#include "common/money.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTime>

#include <optional>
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
    // a Unicode signature names the encoding; without one a file that is valid UTF-8 is
    // UTF-8, and any other is Windows-1252
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    return utf8.hasError() ? cp1252::decode(bytes) : texto;
}

// What an empty or missing value stands for: no value for a number, zero for an amount,
// today for a date, an empty text.
QVariant valorPadrao(FieldType tipo)
{
    switch (tipo) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return QString(QLatin1String(""));
    case FieldType::Boolean: return false;
    case FieldType::Money: return QVariant::fromValue(Money());
    case FieldType::Float: return 0.0;
    case FieldType::Date: return QDate::currentDate();
    case FieldType::Time: return QTime::currentTime();
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::DateTime: break;
    }
    return {};
}

// A character the database cannot keep: one outside Windows-1252, or a control character.
std::optional<char32_t> caractereRecusado(QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || !cp1252::canEncode(texto.sliced(i, 1))) {
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
                return QChar::surrogateToUcs4(c, texto[i + 1]);
            return char32_t(u);
        }
    }
    return std::nullopt;
}

// Progress is worth showing a few times a second, not for every line.
class Progresso
{
public:
    explicit Progresso(std::function<void(int, const QString &)> ouvinte) : m_ouvinte(std::move(ouvinte)) {}
    void operator()(int linha, const QString &texto)
    {
        if (!m_ouvinte || (m_relogio.isValid() && m_relogio.elapsed() < 200))
            return;
        m_relogio.start();
        m_ouvinte(linha, texto);
    }

private:
    std::function<void(int, const QString &)> m_ouvinte;
    QElapsedTimer m_relogio;
};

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
    std::vector<QVariant> padroes;
    for (int j = 0; j < campos; ++j)
        padroes.push_back(valorPadrao(cadastro.field(j).type()));
    Progresso mostrar(progresso);

    importar.disableControls();
    const auto reativar = qScopeGuard([&] { importar.enableControls(); });
    for (int n = 1; n < linhas.size(); ++n) {   // the first line holds the labels
        const QString &linha = linhas[n];
        mostrar(n + 1, linha);
        if (!linha.contains(QLatin1Char(';')))
            continue;   // no values on this line

        QStringList erros;
        const QList<QStringView> pedacos = QStringView(linha).split(QLatin1Char(';'));
        qsizetype valores = pedacos.size();
        // every value is followed by ";", so the piece after the last one is no value
        if (trimControl(pedacos.last()).isEmpty())
            --valores;
        // a misplaced ";" shifts every later value: then only the count is worth saying
        const bool alinhada = valores == campos;
        if (!alinhada)
            erros << QStringLiteral("A linha tem %1 campos; o cadastro tem %2").arg(valores).arg(campos);

        importar.append();
        linhaDoArquivo.setValue(n + 1);
        for (int j = 0; j < campos; ++j) {
            const Field &destino = cadastro.field(j);
            Field &alvo = importar.field(j + CamposProprios);
            const bool conta = alinhada && importado(destino);
            const QString pedaco = j < valores ? trimControl(pedacos[j]) : QString();
            if (pedaco.isEmpty()) {
                alvo.setValue(padroes[std::size_t(j)]);
            } else if (isTextType(destino.type())) {
                if (conta && !destino.setText && destino.type() != FieldType::Memo && destino.size() > 0
                    && pedaco.size() > destino.size())
                    erros << QStringLiteral("O campo '%1' tem mais de %2 caracteres")
                                 .arg(destino.displayLabel()).arg(destino.size());
                if (const auto c = caractereRecusado(pedaco); c && conta)
                    erros << QStringLiteral("O campo '%1' tem um caractere que o banco de dados não aceita (U+%2)")
                                 .arg(destino.displayLabel(),
                                      QString::number(uint(*c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
                alvo.setValue(pedaco);
            } else {
                try {
                    alvo.setValue(parseFieldText(pedaco, destino.type()));
                } catch (const DataError &e) {
                    alvo.setValue(padroes[std::size_t(j)]);
                    if (conta)
                        erros << QStringLiteral("Campo '%1': %2").arg(destino.displayLabel(), e.message());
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

int gravar(DataSet &importar, DataSet &cadastro, const std::function<void(int, int)> &progresso)
{
    importar.checkBrowseMode();
    cadastro.checkBrowseMode();
    const int erro = importar.fieldByName(CampoErro).index();
    const int linha = importar.fieldByName(CampoLinha).index();

    std::vector<Bookmark> gravados;
    cadastro.disableControls();
    const auto reativar = qScopeGuard([&] { cadastro.enableControls(); });
    Progresso mostrar(progresso ? [&](int pos, const QString &) { progresso(pos, importar.rowCount()); }
                                : std::function<void(int, const QString &)>());
    for (int pos = 0; pos < importar.rowCount(); ++pos) {
        mostrar(pos, QString());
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
                // read from the same line (and query the database once per column and row);
                // an empty text is the fallback of an empty cell, not a text for the field's rule
                else if (destino.setText && destino.kind() != FieldKind::Joined
                         && !(isTextType(destino.type()) && valor.toString().isEmpty()))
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
