/*
 * Tests the data module's datasets with no server behind them. Each test function, and each data
 * row, gets a freshly built module through init and cleanup, so every dataset starts closed and
 * empty. The helpers open a dataset on demand and append one row in insert state. The checks then
 * go through Field's edit, display and stored forms, the values a new row starts with, the
 * calculated money and stock figures, required-field validation and the lookup bindings a register
 * window reads.
 */
#include "data/dataset/dataerror.h"
#include "data/tdma/tdma.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velto;

// The data module's datasets without a server: the text rules of their fields, the values a
// new row starts with and the calculated fields.
class TestTdmACampos : public QObject
{
    Q_OBJECT

private:
    // Owns the module under test; replaced before each test function and destroyed after it, so no
    // dataset state carries from one test to the next.
    std::unique_ptr<TdmA> m_dm;

    DataSet &conjunto(const QString &nome)
    {
        // The module returns null for a name it does not know, as the cdsConfigurar check below
        // expects.
        DataSet *ds = m_dm->conjunto(nome);
        // qFatal stops the whole run, so a mistyped dataset name in the test data fails loudly
        // instead of dereferencing null.
        if (!ds)
            qFatal("no dataset %s", qPrintable(nome));
        return *ds;
    }

    // An open dataset of the module with one new row being inserted.
    Field &novo(const QString &cds, const QString &campo)
    {
        DataSet &ds = conjunto(cds);
        // phones calls this several times per data row on the same dataset, so the dataset is only
        // created when it is not already open; calling createDataSet again is avoided.
        if (!ds.isActive())
            ds.createDataSet();
        // Each call starts a new row, so the field returned reflects the new-row defaults until
        // the test changes it.
        ds.append();
        return ds.fieldByName(campo);
    }

private slots:
    // A new module per test function and per data row keeps the row inserted by one case from
    // showing up in the next.
    void init() { m_dm = std::make_unique<TdmA>(); }
    void cleanup() { m_dm.reset(); }

    void oneDataSetPerTableNamedAfterIt()
    {
        // Building the module makes the global dmA point at it, as this comparison requires.
        QCOMPARE(dmA, m_dm.get());
        QCOMPARE(m_dm->cdsNotaItem.name(), QStringLiteral("cdsNotaItem"));
        QCOMPARE(m_dm->cdsCEItem.name(), QStringLiteral("cdsCEItem"));
        // The provider looked up for cdsNota is the module's own dspNota member, not a copy, hence
        // the address comparison.
        QCOMPARE(&m_dm->provedor(m_dm->cdsNota), &m_dm->dspNota);
        QVERIFY(!m_dm->conjunto(QStringLiteral("cdsConfigurar")));
        // The provider's query keeps the fixed ID = 0 filter, which matches no existing row on its
        // own.
        QCOMPARE(m_dm->dspNota.sql(), QStringLiteral("SELECT * FROM NOTA WHERE ID = 0"));
        // the select list of a joined table follows its fields; calculated ones are not read
        QVERIFY(m_dm->sqldsEdicao.sql().startsWith(QStringLiteral(
            "SELECT E.ID, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.PRODUTO_ID, P.CODIGO AS PRODUTO_CODIGO, ")));
        // ESTOQUE is a calculated field of the edition, so it must not appear anywhere in the
        // joined select.
        QVERIFY(!m_dm->sqldsEdicao.sql().contains(QStringLiteral("ESTOQUE")));
        QVERIFY(m_dm->sqldsEdicao.sql().endsWith(QStringLiteral("LEFT JOIN CE C ON C.ID = E.CE_ID WHERE E.ID = 0")));
        // A column brought in through the join is marked Joined, and a value set only on the
        // client is marked Calculated; the two kinds are treated differently when the select list
        // is built.
        QCOMPARE(m_dm->cdsCEItem.fieldByName(QStringLiteral("FORNECEDOR_NOME")).def().kind, FieldKind::Joined);
        QCOMPARE(m_dm->cdsCEItem.fieldByName(QStringLiteral("ERRO")).def().kind, FieldKind::Calculated);
    }

    // Rows pair a typed text with the stored one. A rule's own letters are matched regardless of
    // case: "s" gives S and "d" gives D. Whole words are matched exactly: "Parcial" gives P, but
    // "parcial" falls back to the default T, and "sic" falls back to the file kind default. Any
    // other input, including the empty string, leaves the new-row default in place.
    void flagTexts_data()
    {
        QTest::addColumn<QString>("cds");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");

        QTest::newRow("ativo s") << "cdsFornecedor" << "ATIVO" << "s" << "S";
        QTest::newRow("ativo N") << "cdsCliente" << "ATIVO" << "N" << "N";
        QTest::newRow("ativo other letter") << "cdsVendedor" << "ATIVO" << "x" << "S";
        QTest::newRow("ativo word") << "cdsVendedor" << "ATIVO" << "sim" << "S";
        QTest::newRow("ativo empty") << "cdsFornecedor" << "ATIVO" << "" << "S";
        QTest::newRow("fechada nota") << "cdsNota" << "FECHADA" << "s" << "S";
        QTest::newRow("fechada ce") << "cdsCE" << "FECHADA" << "s" << "S";
        QTest::newRow("pedido") << "cdsEncomenda" << "PEDIDO" << "s" << "S";
        QTest::newRow("estoque") << "cdsEncomenda" << "ESTOQUE" << "s" << "S";
        QTest::newRow("entrega") << "cdsEncomenda" << "ENTREGA" << "s" << "S";
        QTest::newRow("email") << "cdsEncomenda" << "EMAIL" << "n" << "N";
        QTest::newRow("credito d") << "cdsHistorico" << "CREDITO_DEBITO" << "d" << "D";
        QTest::newRow("credito c") << "cdsHistorico" << "CREDITO_DEBITO" << "C" << "C";
        QTest::newRow("credito s") << "cdsHistorico" << "CREDITO_DEBITO" << "s" << "C";
        QTest::newRow("file kind") << "cdsFornecedor" << "TIPO_ARQUIVO" << "SIC" << "SIC";
        QTest::newRow("file kind none") << "cdsFornecedor" << "TIPO_ARQUIVO" << "Nenhum" << "Nenhum";
        QTest::newRow("file kind lower") << "cdsFornecedor" << "TIPO_ARQUIVO" << "sic" << "Morvinta";
        QTest::newRow("file kind unknown") << "cdsFornecedor" << "TIPO_ARQUIVO" << "Outro" << "Morvinta";
        QTest::newRow("recall p") << "cdsEdicao" << "TIPO_RECOLHIMENTO" << "p" << "P";
        QTest::newRow("recall Parcial") << "cdsNotaItem" << "TIPO_RECOLHIMENTO" << "Parcial" << "P";
        QTest::newRow("recall parcial lower") << "cdsCEItem" << "TIPO_RECOLHIMENTO" << "parcial" << "T";
        QTest::newRow("recall t") << "cdsEdicao" << "TIPO_RECOLHIMENTO" << "t" << "T";
        QTest::newRow("recall x") << "cdsEdicao" << "TIPO_RECOLHIMENTO" << "x" << "T";
    }

    // A flag takes only its own letters; anything else keeps the value the field had.
    void flagTexts()
    {
        QFETCH(QString, cds);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        // The field belongs to a freshly appended row, so the value it keeps after a rejected text
        // is its new-row default, such as S for ATIVO or C for CREDITO_DEBITO.
        Field &f = novo(cds, campo);
        f.setEditText(digitado);
        QCOMPARE(f.asString(), guardado);
    }

    // The display and edit texts map stored codes back to their words. A stored value that no rule
    // produces, and a cleared field, both show as an empty string rather than the raw value.
    void shownTexts()
    {
        Field &tipo = novo(QStringLiteral("cdsFornecedor"), QStringLiteral("TIPO_ARQUIVO"));
        // A new supplier row already holds the file kind default, so its shown text is that
        // default word.
        QCOMPARE(tipo.displayText(), QStringLiteral("Morvinta"));
        tipo.setValue(QStringLiteral("Antigo"));   // a value no rule gives: shown and edited empty
        QCOMPARE(tipo.displayText(), QString());
        QCOMPARE(tipo.editText(), QString());

        Field &recolhimento = novo(QStringLiteral("cdsEdicao"), QStringLiteral("TIPO_RECOLHIMENTO"));
        // The new edition row stores T, which is shown as the word Total.
        QCOMPARE(recolhimento.displayText(), QStringLiteral("Total"));
        recolhimento.setValue(QStringLiteral("P"));
        // The edit text gives the full word, so a user who reopens the field sees Parcial and not
        // the stored letter.
        QCOMPARE(recolhimento.editText(), QStringLiteral("Parcial"));
        recolhimento.setValue(QStringLiteral("X"));
        QCOMPARE(recolhimento.displayText(), QString());
        recolhimento.clear();
        QCOMPARE(recolhimento.displayText(), QString());
    }

    // Input is trimmed, lowercase letters are uppercased and punctuation is not stripped. The
    // length after trimming picks the check: 11 characters for CPF, 14 for CNPJ, and any other
    // length is refused with a prompt. For example, "111.444.777-35" is 14 characters long, so it
    // is checked as a CNPJ and refused as an invalid CNPJ. An empty or all-blank input stores
    // empty without being refused.
    void documentNumbers_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");   // or the refusal's text
        QTest::addColumn<QString>("mostrado");

        QTest::newRow("cpf digits") << "11144477735" << "11144477735" << "111.444.777-35";
        QTest::newRow("cpf with blanks") << "  11144477735 " << "11144477735" << "111.444.777-35";
        QTest::newRow("cpf punctuated is 14 long") << "111.444.777-35" << "CNPJ inválido" << "";
        QTest::newRow("cpf wrong digit") << "11144477736" << "CPF inválido" << "";
        QTest::newRow("cpf all equal") << "11111111111" << "CPF inválido" << "";
        QTest::newRow("cnpj digits") << "11222333000181" << "11222333000181" << "11.222.333/0001-81";
        QTest::newRow("cnpj letters lower") << "12abc34501de35" << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        QTest::newRow("cnpj wrong digit") << "11222333000182" << "CNPJ inválido" << "";
        QTest::newRow("cnpj punctuated") << "11.222.333/0001-81" << "Digite 11 dígitos para CPF ou 14 para CNPJ" << "";
        QTest::newRow("short") << "123" << "Digite 11 dígitos para CPF ou 14 para CNPJ" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("blanks") << "   " << "" << "";
    }

    void documentNumbers()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        QFETCH(QString, mostrado);
        // The same rule is expected on the CNPJ field of all three register datasets.
        for (const QString &cds : {QStringLiteral("cdsFornecedor"), QStringLiteral("cdsCliente"), QStringLiteral("cdsVendedor")}) {
            Field &cnpj = novo(cds, QStringLiteral("CNPJ"));
            cnpj.setValue(QStringLiteral("99999999999"));   // what the row held before
            // An empty expected display with a non-empty second column marks a refusal row. In
            // that case the second column holds the DataError message, and the field must keep the
            // value it held before the refused edit.
            if (mostrado.isEmpty() && !guardado.isEmpty()) {
                try {
                    cnpj.setEditText(digitado);
                    QFAIL("accepted");
                } catch (const DataError &e) {
                    QCOMPARE(e.message(), guardado);
                }
                QCOMPARE(cnpj.asString(), QStringLiteral("99999999999"));
                continue;
            }
            // Accepted input is stored bare, for example "11222333000181", and displayed with the
            // mask: "11.222.333/0001-81".
            cnpj.setEditText(digitado);
            QCOMPARE(cnpj.asString(), guardado);
            QCOMPARE(cnpj.displayText(), mostrado);
            QCOMPARE(cnpj.editText(), guardado);   // edited as stored
            // Cancelling drops the inserted row so the dataset returns to browse state before the
            // next dataset in the loop.
            conjunto(cds).cancel();
        }
    }

    // Every non-digit is removed before storing. The display masks 11 digits as (DD) NNNNN-NNNN
    // and 10 digits as (DD) NNNN-NNNN, and shows any other count as the bare digits, so "3333-444"
    // is shown as "3333444". Input with no digits at all stores empty.
    void phones_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("mostrado");

        QTest::newRow("mobile punctuated") << "(11) 98765-4321" << "11987654321" << "(11) 98765-4321";
        QTest::newRow("landline digits") << "1133334444" << "1133334444" << "(11) 3333-4444";
        QTest::newRow("landline blanks") << "11 3333 4444" << "1133334444" << "(11) 3333-4444";
        QTest::newRow("other length") << "3333-444" << "3333444" << "3333444";
        QTest::newRow("no digits") << "ramal" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    void phones()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        QFETCH(QString, mostrado);
        for (const QString &campo : {QStringLiteral("FONE1"), QStringLiteral("FONE2"), QStringLiteral("FONE3")}) {
            for (const QString &cds : {QStringLiteral("cdsFornecedor"), QStringLiteral("cdsCliente"), QStringLiteral("cdsVendedor")}) {
                Field &fone = novo(cds, campo);
                // A prior value is put in first, so the "no digits" and "empty" rows prove the
                // edit clears the field instead of leaving the previous number.
                fone.setValue(QStringLiteral("1100000000"));
                fone.setEditText(digitado);
                QCOMPARE(fone.asString(), guardado);
                QCOMPARE(fone.displayText(), mostrado);
                // Cancelling lets the next field of the outer loop reuse the open dataset through
                // novo with a new appended row.
                conjunto(cds).cancel();
            }
        }
    }

    // Dates default to the current day, so a case run across midnight compares against the date
    // captured here. Money defaults compare against a default-constructed Money, and the rights
    // string defaults to one thousand N characters.
    void newRowValues_data()
    {
        // The value is captured once, when the data is built, and reused for every date row.
        const QVariant hoje = QDate::currentDate();
        const QVariant zero = QVariant::fromValue(Money());
        QTest::addColumn<QString>("cds");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valor");

        QTest::newRow("supplier uf") << "cdsFornecedor" << "UF" << QVariant("SP");
        QTest::newRow("supplier ie") << "cdsFornecedor" << "IE" << QVariant("ISENTO");
        QTest::newRow("supplier ativo") << "cdsFornecedor" << "ATIVO" << QVariant("S");
        QTest::newRow("supplier file kind") << "cdsFornecedor" << "TIPO_ARQUIVO" << QVariant("Morvinta");
        QTest::newRow("supplier discount") << "cdsFornecedor" << "DESCONTO" << zero;
        QTest::newRow("supplier registered") << "cdsFornecedor" << "CADASTRO" << hoje;
        QTest::newRow("supplier paid") << "cdsFornecedor" << "PAGAMENTO" << hoje;
        QTest::newRow("customer born") << "cdsCliente" << "NASCIMENTO" << hoje;
        QTest::newRow("customer registered") << "cdsCliente" << "CADASTRO" << hoje;
        QTest::newRow("customer paid") << "cdsCliente" << "PAGAMENTO" << hoje;
        QTest::newRow("customer limit") << "cdsCliente" << "LIMITE" << zero;
        QTest::newRow("seller born") << "cdsVendedor" << "NASCIMENTO" << hoje;
        QTest::newRow("seller commission") << "cdsVendedor" << "COMISSAO" << zero;
        QTest::newRow("kind") << "cdsHistorico" << "CREDITO_DEBITO" << QVariant("C");
        QTest::newRow("product price") << "cdsProduto" << "PRECO" << zero;
        QTest::newRow("product minimum") << "cdsProduto" << "MINIMO" << QVariant(0);
        QTest::newRow("edition release") << "cdsEdicao" << "LANCAMENTO" << hoje;
        QTest::newRow("edition recall") << "cdsEdicao" << "RECOLHIMENTO" << hoje;
        QTest::newRow("edition recall kind") << "cdsEdicao" << "TIPO_RECOLHIMENTO" << QVariant("T");
        QTest::newRow("edition paid copies") << "cdsEdicao" << "PAGO" << QVariant(0);
        QTest::newRow("invoice issued") << "cdsNota" << "EMISSAO" << hoje;
        QTest::newRow("invoice changed") << "cdsNota" << "ALTERACAO" << hoje;
        QTest::newRow("invoice open") << "cdsNota" << "FECHADA" << QVariant("N");
        QTest::newRow("return call issued") << "cdsCE" << "EMISSAO" << hoje;
        QTest::newRow("return call changed") << "cdsCE" << "ALTERACAO" << hoje;
        QTest::newRow("return call due") << "cdsCE" << "VENCIMENTO" << hoje;
        QTest::newRow("return call open") << "cdsCE" << "FECHADA" << QVariant("N");
        QTest::newRow("invoice item number") << "cdsNotaItem" << "ITEM" << QVariant(1);
        QTest::newRow("return item recall kind") << "cdsCEItem" << "TIPO_RECOLHIMENTO" << QVariant("T");
        QTest::newRow("movement quantity") << "cdsMovimento" << "QUANTIDADE" << QVariant(1);
        QTest::newRow("order registered") << "cdsEncomenda" << "CADASTRO" << hoje;
        QTest::newRow("order e-mail") << "cdsEncomenda" << "EMAIL" << QVariant("S");
        QTest::newRow("order delivered") << "cdsEncomenda" << "ENTREGA" << QVariant("N");
        QTest::newRow("rights") << "cdsPermissao" << "PERMITE" << QVariant(QString(1000, QLatin1Char('N')));
    }

    void newRowValues()
    {
        QFETCH(QString, cds);
        QFETCH(QString, campo);
        QFETCH(QVariant, valor);
        Field &f = novo(cds, campo);
        QCOMPARE(f.value(), valor);
        QVERIFY(f.dataSet()->fieldByName(QStringLiteral("ID")).isNull());   // the key comes on post
    }

    // Prices and discounts use a comma as the decimal separator, and expectations are printed with
    // four decimals. The rows expect gross = quantity × price and net = gross × (1 −
    // discount/100), rounded half to even: 100 × 0,99 = 99,0000 and 99 × 0,875 = 86,625, which
    // rounds to 86,62. They also expect ESTOQUE = REMESSA − ENCALHE − the larger of VENDA and
    // PAGO, and PERDIDO = PAGO − VENDA when positive, otherwise 0. For example, 20, 5, 8, 10 gives
    // 20 − 5 − 10 = 5 and 10 − 8 = 2.
    void editionFigures_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QList<int>>("quantidades");   // REMESSA, ENCALHE, VENDA, PAGO
        QTest::addColumn<QStringList>("esperado");     // field=value

        QTest::newRow("quarter off") << "4,90" << "25" << QList<int>{10, 0, 0, 0}
            << QStringList{"REMESSA_BRUTO=49,0000", "REMESSA_LIQUIDO=36,7500", "ESTOQUE=10", "PERDIDO=0"};
        QTest::newRow("net price half to even") << "0,99" << "12,5" << QList<int>{100, 0, 100, 0}
            << QStringList{"VENDA_BRUTO=99,0000", "VENDA_LIQUIDO=86,6200", "REMESSA_LIQUIDO=86,6200", "ESTOQUE=0"};
        QTest::newRow("paid beyond sold") << "2,00" << "0" << QList<int>{20, 5, 8, 10}
            << QStringList{"ESTOQUE=5", "PERDIDO=2", "ENCALHE_BRUTO=10,0000", "ENCALHE_LIQUIDO=10,0000"};
        QTest::newRow("sold beyond paid") << "1,00" << "10" << QList<int>{20, 0, 10, 8}
            << QStringList{"ESTOQUE=10", "PERDIDO=0", "VENDA_LIQUIDO=9,0000"};
    }

    void editionFigures()
    {
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        QFETCH(QList<int>, quantidades);
        QFETCH(QStringList, esperado);
        DataSet &ds = m_dm->cdsEdicao;
        // Each data row has a fresh module, so the edition dataset is still closed here and can be
        // created directly.
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("PRECO")).setEditText(preco);
        // Money::parse returns something that must be dereferenced; the rows only supply discounts
        // it can parse.
        ds.fieldByName(QStringLiteral("DESCONTO")).setValue(QVariant::fromValue(*Money::parse(desconto)));
        const QStringList nomes{"REMESSA", "ENCALHE", "VENDA", "PAGO"};
        for (int i = 0; i < 4; ++i)
            ds.fieldByName(nomes[i]).setValue(quantidades[i]);
        for (const QString &e : esperado) {
            // The field name is the text before the first '=' of each expectation.
            const Field &f = ds.fieldByName(e.section(QLatin1Char('='), 0, 0));
            // Money fields are formatted with exactly four decimals, so 49 prints as "49,0000".
            // Other fields use their plain string form.
            const QString texto = f.type() == FieldType::Money ? f.asMoney().format(u"0.0000") : f.asString();
            QCOMPARE(f.name() + QLatin1Char('=') + texto, e);
        }
        // The shown net sale uses the grouped two-decimal pattern, not the four-decimal stored
        // precision.
        QCOMPARE(ds.fieldByName(QStringLiteral("VENDA_LIQUIDO")).displayText(),
                 ds.fieldByName(QStringLiteral("VENDA_LIQUIDO")).asMoney().format(u",##0.00"));
    }

    // Money raw values carry four decimal places, as fromUnits(99) against fromRaw(866200) for
    // 86,62 shows. For the return item, 4 × 4,90 = 19,60 (196000), 25 % off gives 14,70 (147000),
    // and 6 sold gives 22,05 (220500). For the movement, 3 × 2,50 = 7,50 (75000).
    void itemAndMovementFigures()
    {
        DataSet &nota = m_dm->cdsNotaItem;
        nota.createDataSet();
        nota.append();
        nota.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("0,99"));
        nota.fieldByName(QStringLiteral("DESCONTO")).setEditText(QStringLiteral("12,5"));
        nota.fieldByName(QStringLiteral("REMESSA")).setValue(100);
        QCOMPARE(nota.fieldByName(QStringLiteral("REMESSA_BRUTO")).asMoney(), Money::fromUnits(99));
        QCOMPARE(nota.fieldByName(QStringLiteral("REMESSA_LIQUIDO")).asMoney(), Money::fromRaw(866200));

        DataSet &ce = m_dm->cdsCEItem;
        ce.createDataSet();
        ce.append();
        ce.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("4,90"));
        ce.fieldByName(QStringLiteral("DESCONTO")).setEditText(QStringLiteral("25"));
        ce.fieldByName(QStringLiteral("REMESSA")).setValue(10);
        ce.fieldByName(QStringLiteral("ENCALHE")).setValue(4);
        ce.fieldByName(QStringLiteral("VENDA")).setValue(6);
        // ERRO is calculated, yet it keeps a text set on the row; the figure fields around it do
        // not overwrite it.
        ce.fieldByName(QStringLiteral("ERRO")).setValue(QStringLiteral("Edição não encontrada"));
        QCOMPARE(ce.fieldByName(QStringLiteral("ENCALHE_BRUTO")).asMoney(), Money::fromRaw(196000));
        QCOMPARE(ce.fieldByName(QStringLiteral("ENCALHE_LIQUIDO")).asMoney(), Money::fromRaw(147000));
        QCOMPARE(ce.fieldByName(QStringLiteral("VENDA_LIQUIDO")).asMoney(), Money::fromRaw(220500));
        QCOMPARE(ce.fieldByName(QStringLiteral("ERRO")).asString(), QStringLiteral("Edição não encontrada"));

        DataSet &mov = m_dm->cdsMovimento;
        mov.createDataSet();
        mov.append();
        mov.fieldByName(QStringLiteral("QUANTIDADE")).setValue(3);
        mov.fieldByName(QStringLiteral("VALOR")).setEditText(QStringLiteral("2,50"));
        QCOMPARE(mov.fieldByName(QStringLiteral("TOTAL")).asMoney(), Money::fromRaw(75000));
        // Setting CREDITO_DEBITO to D flips the sign of the already computed total to −7,50
        // without touching quantity or value.
        mov.fieldByName(QStringLiteral("CREDITO_DEBITO")).setValue(QStringLiteral("D"));
        QCOMPARE(mov.fieldByName(QStringLiteral("TOTAL")).asMoney(), Money::fromRaw(-75000));
    }

    // The first required field without a value is named by its label and asked for focus;
    // a 0 is a value.
    void requiredFields()
    {
        DataSet &ds = m_dm->cdsProduto;
        ds.createDataSet();
        ds.append();
        // focusRequested carries the Field pointer that should receive focus; exactly one emission
        // is expected for each failed validation.
        QSignalSpy foco(&ds, &DataSet::focusRequested);
        // ID is given a value first so that NOME is the first required field found empty.
        ds.fieldByName(QStringLiteral("ID")).setValue(1);
        try {
            m_dm->ValidarCampos(ds);
            QFAIL("passed");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("O campo 'Nome' deve ter um valor"));
        }
        QCOMPARE(foco.size(), 1);
        QCOMPARE(foco.first().first().value<Field *>(), &ds.fieldByName(QStringLiteral("NOME")));
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Revista"));
        // Zero is written to these references to show that 0 counts as a value; GRUPO_ID is left
        // null and is the next one reported.
        for (const QString id : {"FORNECEDOR_ID", "EDITORA_ID", "AUTOR_ID", "ASSUNTO_ID"})
            ds.fieldByName(id).setValue(0);
        try {
            m_dm->ValidarCampos(ds);
            QFAIL("passed");
        } catch (const DataError &e) {
            // The message names the field by its label, and the label here differs from the column
            // name GRUPO_ID.
            QCOMPARE(e.message(), QStringLiteral("O campo 'Grupo ID' deve ter um valor"));
        }
        ds.fieldByName(QStringLiteral("GRUPO_ID")).setValue(0);
        // This call must not throw. The following check shows that passing validation leaves the
        // row in insert state and does not post it.
        m_dm->ValidarCampos(ds);
        QCOMPARE(ds.state(), DataSetState::Insert);
    }

    // What a register window builds its picks and pastes from: each reference names the
    // register dataset it reads and columns that exist on both sides, and its typed columns
    // carry the lookup.
    void referencesOfProductsAndEditions()
    {
        // Each expectation reads as binding table=source dataset name, listed in the order
        // consultas returns them.
        const QList<QPair<DataSet *, QStringList>> casos{
            {&m_dm->cdsProduto, {"FORNECEDOR=cdsFornecedor", "EDITORA=cdsEditora", "AUTOR=cdsAutor",
                                 "ASSUNTO=cdsAssunto", "GRUPO=cdsGrupo"}},
            {&m_dm->cdsEdicao, {"PRODUTO=cdsProduto"}},
        };
        for (const auto &[ds, esperado] : casos) {
            QStringList lidos;
            for (const LookupBinding &b : m_dm->consultas(*ds)) {
                // A binding without a source dataset shows as an empty name after '=', so the
                // comparison catches it.
                lidos << b.table + QLatin1Char('=') + (b.source ? b.source->name() : QString());
                // Each copy pair names a column of the edited dataset and the source column it is
                // filled from; both must exist.
                for (const auto &[coluna, origem] : b.copyPairs()) {
                    QVERIFY2(ds->findField(coluna), qPrintable(coluna));
                    QVERIFY2(b.source->findField(origem), qPrintable(origem));
                }
                for (const QString &coluna : b.typedColumns())
                    QVERIFY2(bool(ds->fieldByName(coluna).setText), qPrintable(coluna));
            }
            QCOMPARE(lidos, esperado);
        }
        // Customers have no references, so consultas returns an empty list for them.
        QVERIFY(m_dm->consultas(m_dm->cdsCliente).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTdmACampos)
#include "tst_tdma_campos.moc"
