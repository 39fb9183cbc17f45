/*
 * Tracks a run's pages for the status window. Each page call updates the label, shows the window
 * once the run has lasted long enough, pumps events so the window stays live, and throws once the
 * run is cancelled.
 */
#include "reporting/reportstatus.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

ReportStatus::ReportStatus(const QString &textTemplate) : m_template(textTemplate)
{
    m_clock.start();
    // Applications without widgets get no window, so page only checks the cancel flag.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_window = new QDialog(QApplication::activeWindow());
    m_window->setObjectName(QStringLiteral("fStatus"));
    m_window->setWindowTitle(QStringLiteral("Status"));
    m_window->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(m_window);
    m_label = new QLabel(m_window);
    m_label->setMinimumWidth(220);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), m_window);
    cancel->setObjectName(QStringLiteral("bCancelar"));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QPushButton::clicked, m_window, [this] { m_cancelled = true; });
    // Closing the window or pressing Esc rejects the dialog, which cancels the run just as the
    // button does.
    QObject::connect(m_window, &QDialog::rejected, m_window, [this] { m_cancelled = true; });
}

ReportStatus::~ReportStatus()
{
    // The QPointer is null when the window was never made or was deleted elsewhere, and deleting
    // null does nothing.
    delete m_window.data();
}

void ReportStatus::page(int page)
{
    if (m_window) {
        m_label->setText(QString(m_template).replace(QLatin1String("%p"), QString::number(page)));
        if (!m_window->isVisible() && m_clock.elapsed() >= kShowAfterMs)
            m_window->show();
        // Processing events here lets a Cancelar click set the flag before the check below.
        if (m_window->isVisible())
            QCoreApplication::processEvents();
    }
    if (m_cancelled)
        throw ReportCancelled{};
}

} // namespace velto
