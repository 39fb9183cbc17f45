/*
 * Checks the text helpers that lay out fixed-width fields, split delimited lines, build SQL WHERE
 * clauses, strip accents, validate CPF and CNPJ numbers, load text files and split text into
 * lines. Most checks are data-driven: a *_data slot lists rows, and its paired slot fetches each
 * row and compares what the helper returns. Failure paths are checked with
 * QVERIFY_THROWS_EXCEPTION against velto::Error. The file tests write their input into a
 * QTemporaryDir.
 */
#include "common/documents.h"
#include "common/error.h"
#include "common/routines_text.h"

#include <QTemporaryDir>
#include <QTest>

class TestRoutinesText : public QObject
{
    Q_OBJECT

private slots:
    void padding_data();
    void padding();
    void zerosEsquerda_data();
    void zerosEsquerda();
    void pegarCampo_data();
    void pegarCampo();
    void pegarCampoBeyondTheLastPiece();
    void adicionarCondicao();
    void somenteNumerosAndContar();
    void removerAcentos_data();
    void removerAcentos();
    void validarCPF_data();
    void validarCPF();
    void validarCNPJ_data();
    void validarCNPJ();
    void carregarArquivoTexto();
    void carregarArquivoTextoMissingFile();
    void splitLines_data();
    void splitLines();
};

void TestRoutinesText::padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    // Both padding helpers fill with blanks up to size and return longer text unchanged;
    // CompletarDireita pads on the right and CompletarEsquerda on the left.
    QTest::newRow("longer is never cut") << "abc" << 2 << "abc" << "abc";
    QTest::newRow("one digit to 3") << "7" << 3 << "7  " << "  7";
    QTest::newRow("exact size") << "ab" << 2 << "ab" << "ab";
    QTest::newRow("empty") << "" << 2 << "  " << "  ";
    // Size counts QChar units; the precomposed "ção" is three of them, so one blank makes four.
    QTest::newRow("accents count as one") << QString::fromUtf8("ção") << 4 << QString::fromUtf8("ção ") << QString::fromUtf8(" ção");
}

void TestRoutinesText::padding()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(CompletarDireita(text, size), right);
    QCOMPARE(CompletarEsquerda(text, size), left);
}

void TestRoutinesText::zerosEsquerda_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    // ZerosEsquerda trims blanks first and pads with zeros on the left. When the text is too long
    // it keeps the rightmost size characters, so "1234567" cut to 5 keeps "34567".
    QTest::newRow("blanks around") << " 123 " << 5 << "00123";
    QTest::newRow("cut on the left") << "1234567" << 5 << "34567";
    QTest::newRow("empty") << "" << 3 << "000";
    QTest::newRow("exact") << "12" << 2 << "12";
}

void TestRoutinesText::zerosEsquerda()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QString, expected);
    QCOMPARE(ZerosEsquerda(text, size), expected);
}

void TestRoutinesText::pegarCampo_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // Fields are numbered from 1; "a;;b;" holds four of them: a, an empty one, b, and the empty
    // one after the last separator.
    QTest::newRow("first") << "a;;b;" << 1 << QChar(u';') << "a";
    QTest::newRow("empty between two separators") << "a;;b;" << 2 << QChar(u';') << "";
    QTest::newRow("third") << "a;;b;" << 3 << QChar(u';') << "b";
    QTest::newRow("empty after the last separator") << "a;;b;" << 4 << QChar(u';') << "";
    QTest::newRow("trimmed") << " x |y" << 1 << QChar(u'|') << "x";
    // Quotes are not honoured: the separator inside them still splits, so field 2 is b followed by
    // the closing quote.
    QTest::newRow("quotes are ordinary") << "\"a;b\";c" << 2 << QChar(u';') << "b\"";
    // Tab and carriage return are trimmed the same way as blanks.
    QTest::newRow("control characters trimmed") << "a;\tb\r" << 2 << QChar(u';') << "b";
}

void TestRoutinesText::pegarCampo()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(PegarCampo(line, number, separator), expected);
}

void TestRoutinesText::pegarCampoBeyondTheLastPiece()
{
    // A fifth field of "a;;b;", any field of an empty line, and field 0 all throw velto::Error
    // instead of returning empty text.
    QVERIFY_THROWS_EXCEPTION(velto::Error, PegarCampo(QStringLiteral("a;;b;"), 5, u';'));
    QVERIFY_THROWS_EXCEPTION(velto::Error, PegarCampo(QString(), 1, u';'));
    QVERIFY_THROWS_EXCEPTION(velto::Error, PegarCampo(QStringLiteral("a"), 0, u';'));
}

void TestRoutinesText::adicionarCondicao()
{
    // condition starts empty. A false flag leaves it untouched, the first true one adds the piece
    // after WHERE, and each later true one adds it after AND. Pieces are appended as given, so
    // each carries its own trailing blank or newline.
    QString condition;
    AdicionarCondicao(false, condition, QStringLiteral("X = 1 "));
    QCOMPARE(condition, QString());
    AdicionarCondicao(true, condition, QStringLiteral("CODIGO >= :CODIGO_DE "));
    AdicionarCondicao(false, condition, QStringLiteral("IGNORED "));
    AdicionarCondicao(true, condition, QStringLiteral("CODIGO <= :CODIGO_ATE "));
    AdicionarCondicao(true, condition, QStringLiteral("NOME LIKE :NOME\n"));
    QCOMPARE(condition, QStringLiteral("WHERE CODIGO >= :CODIGO_DE AND CODIGO <= :CODIGO_ATE AND NOME LIKE :NOME\n"));
}

void TestRoutinesText::somenteNumerosAndContar()
{
    QCOMPARE(SomenteNumeros(QStringLiteral("(11) 98765-4321")), QStringLiteral("11987654321"));
    // Digits outside ASCII are dropped like any other character.
    QCOMPARE(SomenteNumeros(QString::fromUtf8("١٢3")), QStringLiteral("3"));   // only ASCII digits
    QCOMPARE(ContarCaractere(QStringLiteral("SELECT 1;\nSELECT 2;"), u';'), 2);
    // Counting is case-sensitive: only the two lower-case a's are counted.
    QCOMPARE(ContarCaractere(QStringLiteral("aAa"), u'a'), 2);
}

void TestRoutinesText::removerAcentos_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Accented vowels lose their marks, the semicolon becomes a comma, the quotes are gone from
    // the result, ª becomes a dot, and blanks end up single.
    QTest::newRow("accents, quotes, semicolon")
        << QString::fromUtf8("Ação; \"X\"  ª") << "Acao, X .";
    QTest::newRow("every vowel")
        << QString::fromUtf8("àèìòùâêîôûãõáéíóúäëïöüç ÀÈÌÒÙÂÊÎÔÛÃÕÁÉÍÓÚÄËÏÖÜÇ")
        << "aeiouaeiouaoaeiouaeiouc AEIOUAEIOUAOAEIOUAEIOUC";
    // Leading blanks are dropped, and Ñ and |, which have no plain replacement, leave a single
    // blank at the end.
    QTest::newRow("trailing replaced characters leave one blank")
        << QString::fromUtf8("  PEÑ|") << "PE ";
    QTest::newRow("line break") << "a\nb" << "a b";
    // The euro sign and ñ merge with the blank between them into one blank.
    QTest::newRow("outside ASCII") << QString::fromUtf8("1€ ñ") << "1 ";
}

void TestRoutinesText::removerAcentos()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoverAcentos(text), expected);
}

void TestRoutinesText::validarCPF_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<bool>("valid");
    // ValidarCPF keeps only the digits, so masks, letters and blanks are ignored. It then needs
    // exactly eleven digits, both check digits right, and not all digits the same.
    QTest::newRow("digits") << "52998224725" << true;
    QTest::newRow("masked") << "529.982.247-25" << true;
    QTest::newRow("letters and blanks ignored") << " 529x982 247 25" << true;
    QTest::newRow("first check digit wrong") << "52998224735" << false;
    QTest::newRow("second check digit wrong") << "52998224724" << false;
    QTest::newRow("eleven equal digits") << "11111111111" << false;
    QTest::newRow("ten digits") << "5299822472" << false;
    QTest::newRow("twelve digits") << "529982247250" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRoutinesText::validarCPF()
{
    QFETCH(QString, cpf);
    QFETCH(bool, valid);
    QCOMPARE(ValidarCPF(cpf), valid);
}

void TestRoutinesText::validarCNPJ_data()
{
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<bool>("valid");
    // Mask characters are accepted, but unlike CPF a blank or a lower-case letter makes the number
    // invalid. Upper-case letters may appear before the two check digits, which must be digits.
    QTest::newRow("numeric") << "11222333000181" << true;
    QTest::newRow("numeric masked") << "11.222.333/0001-81" << true;
    QTest::newRow("letters") << "12ABC34501DE35" << true;
    QTest::newRow("letters masked") << "12.ABC.345/01DE-35" << true;
    QTest::newRow("wrong check digit") << "11222333000182" << false;
    QTest::newRow("letters, wrong check digit") << "12ABC34501DE36" << false;
    QTest::newRow("lower case") << "12abc34501de35" << false;
    QTest::newRow("forbidden letter") << "12ABF34501DE35" << false;
    QTest::newRow("blank inside") << "11 222333000181" << false;
    QTest::newRow("letter as check digit") << "11222333000A81" << false;
    // All zeros are refused, with or without the mask.
    QTest::newRow("zeros") << "00000000000000" << false;
    QTest::newRow("zeros masked") << "00.000.000/0000-00" << false;
    QTest::newRow("thirteen") << "1122233300018" << false;
}

void TestRoutinesText::validarCNPJ()
{
    QFETCH(QString, cnpj);
    QFETCH(bool, valid);
    QCOMPARE(ValidarCNPJ(cnpj), valid);
}

void TestRoutinesText::carregarArquivoTexto()
{
    // The bytes mix NULs, CR, LF and CR LF breaks and a lone byte that is not valid UTF-8.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("distrib.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("a\0;b\r\n\0\0c\xE7\r\rd\n\ne\n", 19));
    file.close();

    // lines starts with a value, so the check also proves that the list is replaced rather than
    // appended to.
    QStringList lines{QStringLiteral("old")};
    CarregarArquivoTexto(path, lines);
    // NULs are dropped, CR CR gives an empty line, LF LF another, the final break adds no line,
    // and the lone 0xE7 byte comes back as ç.
    QCOMPARE(lines, (QStringList{QStringLiteral("a;b"), QString::fromUtf8("cç"), QString(),
                                 QStringLiteral("d"), QString(), QStringLiteral("e")}));
}

void TestRoutinesText::carregarArquivoTextoMissingFile()
{
    QStringList lines{QStringLiteral("kept")};
    // A missing file throws velto::Error and leaves the caller's list as it was.
    QVERIFY_THROWS_EXCEPTION(velto::Error,
                             CarregarArquivoTexto(QStringLiteral("/nonexistent/x.txt"), lines));
    QCOMPARE(lines, QStringList{QStringLiteral("kept")});
}

// The macro only names the class, so the slots defined after it are still part of the test.
QTEST_GUILESS_MAIN(TestRoutinesText)
void TestRoutinesText::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Each CR, LF or CR LF ends a line, but a break at the very end adds no empty line, so "\r\n"
    // alone gives one empty line.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no break") << "abc" << QStringList{"abc"};
    QTest::newRow("break at the end adds no line") << "abc\r\n" << QStringList{"abc"};
    QTest::newRow("lone CR at the end") << "abc\r" << QStringList{"abc"};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    // LF followed by CR counts as two breaks, which leaves an empty line between a and b; CR CR LF
    // does the same.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << "a\nb\rc\r\nd" << QStringList{"a", "b", "c", "d"};
    // Blank lines are kept; only the last break yields nothing.
    QTest::newRow("blank lines kept") << "\n\na\n\n" << QStringList{"", "", "a", ""};
    // Lines of 300 and 70 characters come back whole.
    QTest::newRow("long lines") << QString(300, u'x') + "\r\n" + QString(70, u'y') << QStringList{QString(300, u'x'), QString(70, u'y')};
}

void TestRoutinesText::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(velto::splitLines(text), lines);
}

#include "tst_routines_text.moc"
