#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <exception>

class QDialog;
class QLabel;

namespace velto {

// A report run the user cancelled: nothing to show.
class ReportCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "report cancelled"; }
};

// The "Status" window of a long run: "Gerando página %p" or "Imprimindo página %p" with the
// page number, and "Cancelar". Shown only when the run lasts, so short reports do not flash
// it; lets the program repaint between pages. Without a widget application it only counts.
class ReportStatus
{
public:
    explicit ReportStatus(const QString &textTemplate);
    ~ReportStatus();
    ReportStatus(const ReportStatus &) = delete;
    ReportStatus &operator=(const ReportStatus &) = delete;

    // Before page `page`; throws ReportCancelled once the user chose "Cancelar".
    void page(int page);
    void cancel() { m_cancelled = true; }

    static constexpr int kShowAfterMs = 400;

private:
    QString m_template;
    QElapsedTimer m_clock;
    QPointer<QDialog> m_window;
    QLabel *m_label = nullptr;
    bool m_cancelled = false;
};

} // namespace velto
