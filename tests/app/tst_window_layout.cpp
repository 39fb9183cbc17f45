// Every window of the main window's catalogue as a clerk sees it on a 1366x768 screen: each
// page shown in turn, no edit narrower than what its field holds, no window beyond the
// screen or narrower than its title, no blank button, no grid column narrower than its title,
// and Qt's own texts (file dialogs, the edits' menu) in Portuguese.
//
// VELTO_SCREENSHOTS=<folder> also saves every page as a PNG there (run under Xvfb with
// QT_QPA_PLATFORM=xcb to see the real look).
#include "app/application.h"
#include "app/windowregistry.h"
#include "admin/tfconfigurarsistema.h"
#include "data/dataset/field.h"
#include "data/tdma/tdma.h"
#include "framework/editwidth.h"
#include "framework/fieldbinder.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"
#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"
#include "sales/tfvenda.h"
#include "stock/returncallscan.h"
#include "stock/tfceitem.h"
#include "clerk.h"
#include "scriptedmessages.h"
#include "shopscreen.h"
#include "testdatabase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QToolButton>
#include <QtTest>

using namespace velto;

namespace {

const QRect Screen = test::ShopScreen;

// Qt's own English texts a Portuguese clerk must never read.
const QStringList QtEnglish{
    // file dialogs
    "Look in:", "File &name:", "Files of type:", "&Open", "&Save", "&Choose", "Cancel", "Open", "Save",
    "Save As", "Find Directory", "Directory:", "Back", "Forward", "Parent Directory", "Create New Folder",
    "List View", "Detail View", "Name", "Size", "Type", "Date Modified", "All Files (*)", "Directories",
    // the edits' menu
    "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All", "Copy &Link Location",
    // standard buttons
    "OK", "&Yes", "&No", "Close", "Apply", "Discard", "&Cancel"};

QString plain(QString text)
{
    // a shortcut written after a tab ("Copiar\tCtrl+C") is no part of the text
    return text.section(QLatin1Char('\t'), 0, 0);
}

// English texts of Qt's own among what `root` shows: labels, buttons and their hints, column
// titles, menu items, the window title.
QStringList englishIn(QWidget *root)
{
    QStringList found;
    const auto check = [&](const QString &text) {
        if (QtEnglish.contains(plain(text)))
            found << plain(text);
    };
    check(root->windowTitle());
    for (const QLabel *l : root->findChildren<QLabel *>())
        check(l->text());
    for (const QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        check(b->text());
        check(b->toolTip());
    }
    for (const QHeaderView *h : root->findChildren<QHeaderView *>())
        if (h->model())
            for (int i = 0; i < h->count(); ++i)
                check(h->model()->headerData(i, h->orientation()).toString());
    for (const QComboBox *c : root->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            check(c->itemText(i));
    if (auto *menu = qobject_cast<QMenu *>(root))
        for (const QAction *a : menu->actions())
            check(a->text());
    return found;
}

// The text a line edit must show whole: what its field holds (digits for numbers, dates and
// masks), or its length limit; up to the edits' chosen maximum. Nothing for an edit without
// a limit.
std::optional<std::pair<int, bool>> mustShow(const QLineEdit *e, const QList<FieldBinder *> &binders)
{
    const bool masked = !e->inputMask().isEmpty();
    for (const FieldBinder *b : binders)
        if (const Field *f = b->fieldOf(e)) {
            const int chars = masked ? e->maxLength() : f->displayWidth();
            return std::pair{std::min(chars, MaxEditChars), masked || !isTextType(f->type())};
        }
    if (masked)
        return std::pair{std::min(e->maxLength(), MaxEditChars), true};
    if (e->maxLength() < 32767)
        return std::pair{std::min(e->maxLength(), MaxEditChars), false};
    return std::nullopt;
}

// The room a line edit has for its text, as it paints it.
int textRoom(const QLineEdit *e)
{
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->rect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    option.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
    r = r.marginsRemoved(e->textMargins());
    return r.width() - 2 * 2;   // QLineEdit's inner margin on each side
}

// An edit or label inside another control (a combo box, a spin box, a grid's cell, a file
// dialog) is that control's.
bool ownWidget(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QFileDialog *>(p))
            return false;
        if (p->isWindow())
            break;
    }
    return true;
}

// The last column of a picture holding anything but the background (its top right pixel's
// colour); -1 for none.
int lastInkColumn(const QImage &picture)
{
    const QRgb background = picture.pixel(picture.width() - 1, 0);
    for (int x = picture.width() - 1; x >= 0; --x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != background)
                return x;
    return -1;
}

// Whether a label paints its text whole. Its own measure is no proof: a mnemonic's underline
// splits the text where it is painted, and a kerned pair across the split ("&To") comes out
// wider than measured. So the text is painted as the label paints it, with room beside it,
// and must end within the label.
bool paintsWhole(const QLabel *label)
{
    QWidget buddy;
    QLabel twin(label->text());
    twin.setFont(label->font());
    twin.setTextFormat(label->textFormat());
    twin.setContentsMargins(label->contentsMargins());
    twin.setMargin(label->margin());
    twin.setIndent(label->indent());
    twin.setFrameStyle(label->frameStyle());
    twin.setAlignment((label->alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft);
    if (label->buddy())
        twin.setBuddy(&buddy);   // the mnemonic underlined, as on the window
    twin.resize(label->width() + 200, label->height());
    return lastInkColumn(twin.grab().toImage()) < label->width();
}

// A label of plain text on one line, the kind that is cut rather than wrapped.
bool oneLineOfText(const QLabel *label)
{
    return !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull()
           && (label->textFormat() == Qt::PlainText
               || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())));
}

QString describe(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// What the clerk sees wrong on the page shown now.
QStringList faultsOnPage(QWidget *window)
{
    QStringList faults;
    const QList<FieldBinder *> binders = window->findChildren<FieldBinder *>();
    for (const QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !ownWidget(e))
            continue;
        const auto need = mustShow(e, binders);
        if (!need)
            continue;
        const QString sample(need->first, need->second ? QLatin1Char('0') : QLatin1Char('N'));
        const int wanted = e->fontMetrics().horizontalAdvance(sample);
        if (textRoom(e) < wanted)
            faults << QStringLiteral("%1 shows %2 px of the %3 px its %4 characters need")
                          .arg(describe(e)).arg(textRoom(e)).arg(wanted).arg(need->first);
    }
    for (const QLabel *l : window->findChildren<QLabel *>()) {
        if (l->isVisible() && ownWidget(l) && oneLineOfText(l) && !paintsWhole(l))
            faults << QStringLiteral("the label \"%1\" (%2) is cut: %3 px wide")
                          .arg(l->text(), describe(l)).arg(l->width());
    }
    for (const QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !(qobject_cast<const QPushButton *>(b) || qobject_cast<const QToolButton *>(b)))
            continue;
        const auto *tool = qobject_cast<const QToolButton *>(b);
        if (b->text().isEmpty() && b->icon().isNull() && !(tool && tool->arrowType() != Qt::NoArrow))
            faults << QStringLiteral("%1 is a blank button").arg(describe(b));
    }
    for (const QTableView *grid : window->findChildren<QTableView *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        const QHeaderView *titles = grid->horizontalHeader();
        const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
        for (int i = 0; i < titles->count(); ++i) {
            if (titles->isSectionHidden(i))
                continue;
            const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
            const int wanted = titles->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (titles->sectionSize(i) < wanted)
                faults << QStringLiteral("%1: column \"%2\" is %3 px, its title %4 px")
                              .arg(describe(grid), title).arg(titles->sectionSize(i)).arg(wanted);
        }
    }
    return faults;
}

// What the clerk sees wrong of the window itself.
QStringList faultsOfWindow(QWidget *window)
{
    QStringList faults;
    const QRect frame = window->frameGeometry();
    if (frame.width() > Screen.width() || frame.height() > Screen.height())
        faults << QStringLiteral("the window is %1x%2, beyond the screen").arg(frame.width()).arg(frame.height());
    QFont titleFont = window->font();
    titleFont.setBold(true);
    // the title bar holds the icon and three buttons beside the title
    const int title = QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + 100;
    if (window->width() < title)
        faults << QStringLiteral("the window is %1 px wide, its title needs %2").arg(window->width()).arg(title);
    for (QFileDialog *d : window->findChildren<QFileDialog *>())
        if (d->windowTitle().isEmpty() || QtEnglish.contains(d->windowTitle()))
            faults << QStringLiteral("the file dialog %1 is titled \"%2\"").arg(describe(d), d->windowTitle());
    return faults;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<WindowRegistry> m_catalogue;
    QString m_shots;

    void shoot(QWidget *window, const QString &name)
    {
        if (!m_shots.isEmpty())
            window->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

    // The catalogue's window of `command`, shown and active; kept until the test ends.
    std::unique_ptr<QWidget> bringUp(const QString &command)
    {
        std::unique_ptr<QWidget> window(m_catalogue->find(command)->create(nullptr));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        test::Clerk::bringUp(window.get());
        return window;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        m_shots = qEnvironmentVariable("VELTO_SCREENSHOTS");
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), Screen.size());
        m_db = std::make_unique<test::TestDatabase>();
        // a row in every register, with names as long as the shop's
        m_db->isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME) VALUES (11, 123456, 654321, 'DISTRIBUIDORA PAULISTA LTDA');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
            "VALUES (11, 234567, 765432, 'ROCK & SOM ESPECIAL EDICAO', 11, 1, 1, 1, 1);\n"
            "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (11, 345678, 876543);\n"
            "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (11, 456789, 987654);\n"
            "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, TITULO_CAPA, CODIGO_BARRAS, PRECO) "
            "VALUES (11, 567890, 98765, 11, '123456', 'ESTA SEMANA NAS BANCAS DO PAIS', '789123456789012345', 12.5);\n"
            "INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (11, 11, 11, 10);\n"
            "INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID, REMESSA) VALUES (11, 11, 11, 10);\n"
            "COMMIT;\n"));
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->sqlcPrincipal.setParams(m_db->params());
        m_dm->sqlcPrincipal.attach();
        registerWindows().clear();
        m_catalogue = std::make_unique<WindowRegistry>(windowCatalog());
    }

    void cleanupTestCase()
    {
        registerWindows().clear();
        m_catalogue.reset();
        m_dm.reset();
        m_db.reset();
    }

    void everyWindowFitsAndShowsItsTexts_data()
    {
        QTest::addColumn<QString>("command");
        for (const QString &c : windowCatalog().commands())
            QTest::newRow(qPrintable(c)) << c;
        registerWindows().clear();
    }

    void everyWindowFitsAndShowsItsTexts()
    {
        QFETCH(QString, command);
        test::ScriptedMessages boxes;
        const WindowRegistry::Entry *entry = m_catalogue->find(command);
        QVERIFY(entry);
        QPointer<QWidget> window = entry->create(nullptr);
        QVERIFY(window);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (auto *reg = qobject_cast<TfCadastro *>(window.data()); reg && reg->rbTodos) {
            // the rows the clerk would list, so grids and forms show data
            reg->rbTodos->setChecked(true);
            reg->updateActions();
            reg->aPesquisar->trigger();
        }
        settle();

        QStringList faults = faultsOfWindow(window);
        const QList<QTabWidget *> pages = window->findChildren<QTabWidget *>();
        if (pages.isEmpty()) {
            faults << faultsOnPage(window);
            shoot(window, command);
        }
        for (QTabWidget *tabs : pages) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                settle();
                for (const QString &f : faultsOnPage(window))
                    faults << tabs->tabText(i).remove(QLatin1Char('&')) + QStringLiteral(": ") + f;
                faults << faultsOfWindow(window);
                shoot(window, command + QLatin1Char('-') + QString::number(i));
            }
        }
        faults.removeDuplicates();
        window->close();
        delete window.data();
        settle();
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }

    // The sale window: the payment kinds in two columns, the "Total" label whole and clear of
    // its edit, the amount paid and the figures below it whole, and every column of the grid
    // in view without scrolling sideways, also once the lines outgrow the grid and its
    // vertical scroll bar shows.
    void saleWindowShowsEveryColumn()
    {
        test::ScriptedMessages boxes;
        const auto created = bringUp(QStringLiteral("aVenda"));
        auto *w = qobject_cast<TfVenda *>(created.get());
        QVERIFY(w && w->isActiveWindow());
        // the lines as a clerk rings them up: a barcode scanned into the grid's fresh line each
        QCOMPARE(test::Clerk::focused(), w->dbgVenda);
        for (int i = 0; i < 25; ++i)
            QVERIFY(test::Clerk::scan(QStringLiteral("789123456789012345")));
        QCOMPARE(w->cdsVenda.recordCount(), 25);
        shoot(w, QStringLiteral("aVenda-linhas"));

        QVERIFY(w->frameGeometry().width() <= Screen.width());
        QVERIFY(w->dbgVenda->verticalScrollBar()->isVisible());
        QCOMPARE(w->dbgVenda->horizontalScrollBar()->maximum(), 0);
        QVERIFY(w->dbgVenda->horizontalHeader()->length() <= w->dbgVenda->viewport()->width());

        QSet<int> columns;
        for (const QRadioButton *r : w->rgHistorico->findChildren<QRadioButton *>())
            columns << r->x();
        QCOMPARE(columns.size(), 2);

        const QLabel *total = nullptr;
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() == w->eTotal)
                total = l;
        QVERIFY(total);
        const int gap = w->eTotal->geometry().left() - total->geometry().right();
        QVERIFY2(gap >= 10, qPrintable(QStringLiteral("%1 px between \"Total\" and its edit").arg(gap)));

        // the amount the customer pays, typed after F4 and left with Enter
        QVERIFY(test::Clerk::press(Qt::Key_F4));
        QVERIFY(test::Clerk::type(QStringLiteral("1000000")));
        QVERIFY(test::Clerk::press(Qt::Key_Return));
        QCOMPARE(w->eTotal->text(), QStringLiteral("1.000.000,00"));
        QVERIFY(textRoom(w->eTotal) >= w->eTotal->fontMetrics().horizontalAdvance(w->eTotal->text()));
        QCOMPARE(w->panelText(2), QStringLiteral("Troco 999.687,50"));
        shoot(w, QStringLiteral("aVenda-total"));
        const QStringList faults = faultsOnPage(w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        w->close();
    }

    // The return-call scan box shows a whole barcode of eighteen digits and the quantity.
    void scanBoxShowsAWholeBarcode()
    {
        test::ScriptedMessages boxes;
        const auto created = bringUp(QStringLiteral("aCEItem"));
        auto *w = qobject_cast<TfCEItem *>(created.get());
        QVERIFY(w && w->isActiveWindow());
        w->pcCadastro->setCurrentWidget(w->tsLista);
        settle();
        const QLineEdit *barcode = w->scanBox->eCodigoBarras;
        const QLineEdit *copies = w->scanBox->eQuantidade;
        QVERIFY(barcode->isVisible() && copies->isVisible());
        const QFontMetrics metrics = barcode->fontMetrics();
        QVERIFY2(textRoom(barcode) >= metrics.horizontalAdvance(QStringLiteral("789123456789012345")),
                 qPrintable(QString::number(textRoom(barcode))));
        QVERIFY(textRoom(barcode) >= metrics.horizontalAdvance(barcode->placeholderText()));
        QVERIFY(textRoom(copies) >= metrics.horizontalAdvance(copies->placeholderText()));
        QVERIFY(textRoom(copies) >= metrics.horizontalAdvance(QStringLiteral("9999")));
        w->close();
    }

    // The right-click menu of the edits and the file dialogs come in Portuguese, with the
    // titles the program gives them.
    void qtOwnTextsArePortuguese()
    {
        QLineEdit edit;
        std::unique_ptr<QMenu> lineMenu(edit.createStandardContextMenu());
        QPlainTextEdit memo;
        std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
        for (QMenu *menu : {lineMenu.get(), memoMenu.get()}) {
            QVERIFY(menu->actions().size() > 4);
            QCOMPARE(englishIn(menu), QStringList());
        }

        // a folder listed with its type beside its name
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("Notas")));
        for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
            QFileDialog dialog(nullptr, QStringLiteral("Exportar"), place.path());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setViewMode(QFileDialog::Detail);
            dialog.setAcceptMode(mode);
            dialog.show();
            settle();
            QCOMPARE(englishIn(&dialog), QStringList());
            auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(list);
            QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 1);
            const QModelIndex folder = list->model()->index(0, 2, list->rootIndex());
            QCOMPARE(folder.data().toString(), QStringLiteral("Pasta"));
            dialog.close();
        }
    }

    // Every folder picker of the settings opens with its own title, in Portuguese.
    void folderPickersHaveTheirTitles_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("title");
        QTest::newRow("backup") << "aPastaBackup" << "Pasta Backup";
        QTest::newRow("nota") << "aPastaNota" << "Pasta Nota";
        QTest::newRow("ce") << "aPastaCE" << "Pasta CE";
        QTest::newRow("documentos") << "aPastaDocumentos" << "Pasta Documentos";
        QTest::newRow("capa") << "aPastaCapa" << "Pasta Capa";
    }

    void folderPickersHaveTheirTitles()
    {
        QFETCH(QString, picker);
        QFETCH(QString, title);
        test::ScriptedMessages boxes;
        TfConfigurarSistema dialog;
        QVERIFY(test::Clerk::bringUp(&dialog));
        QString seen;
        QStringList english;
        QTimer::singleShot(0, &dialog, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            settle();
            seen = chooser->windowTitle();
            english = englishIn(chooser);
            shoot(chooser, picker);
            chooser->reject();
        });
        auto *button = dialog.findChild<QToolButton *>(QStringLiteral("sbt") + picker.mid(1));
        QVERIFY(button);
        test::Clerk::click(button);
        QCOMPARE(seen, title);
        QCOMPARE(english, QStringList());
        dialog.close();
    }
};

int main(int argc, char *argv[])
{
    // The offscreen screen of the tests is as large as the shop's: 1366x768.
    test::useShopScreen();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    velto::prepareApplication(app);
    TestWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_layout.moc"
