#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>

namespace velto {

class DataSet;

// The cover of the current edition (objectName "iCapa"): follows the dataset's current row
// and its edits, centred and scaled down to fit, with the edition's codes as its hint. No
// picture when the edition has no CAPA or its file cannot be read; the hint then says why.
class CoverPicture : public QLabel
{
    Q_OBJECT

public:
    explicit CoverPicture(QWidget *parent = nullptr);

    // The editions to follow (TdmA.cdsEdicao); null follows none.
    void setDataSet(DataSet *editions);

    // Reads the current edition's cover again (after its file changed).
    void reload();

    // The picture as read from the file (null when none is shown).
    const QImage &picture() const { return m_picture; }
    // The hint's plain text: the eight labelled codes, or why there is no picture.
    QString hintText() const { return m_hint; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stale();
    void load();
    void fit();

    QPointer<DataSet> m_editions;
    QImage m_picture;
    QString m_hint;
    bool m_stale = true;
};

} // namespace velto
