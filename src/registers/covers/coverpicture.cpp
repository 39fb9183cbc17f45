/*
 * Shows the current edition's cover in a label that reloads only when it needs to. setDataSet
 * connects the dataset's current, reset, state and current-row-change signals to stale(). stale()
 * marks the picture out of date and reads it at once only while the label is visible. load() runs
 * on the next show: it reads the JPEG at covers::pathOf, keeps the full image in m_picture and
 * builds the tooltip from the hint lines or the reader's error. fit() scales that kept image to
 * the label at every resize. m_stale starts true, so the first show always reads.
 */
#include "registers/covers/coverpicture.h"

#include "data/dataset/dataset.h"
#include "registers/covers/coverstore.h"

#include <QImageReader>
#include <QPixmap>

namespace velto {

namespace {
// Label and field of each hint line; the labels are 18 characters, so the values line up.
const std::pair<const char *, const char *> kHintLines[] = {
    {"Código Produto..: ", "PRODUTO_CODIGO"}, {"Códigof Produto.: ", "PRODUTO_CODIGOF"},
    {"Nome Produto....: ", "PRODUTO_NOME"},   {"Código Edição...: ", "CODIGO"},
    {"Códigof Edição..: ", "CODIGOF"},         {"Título Capa.....: ", "TITULO_CAPA"},
    {"Edição Capa.....: ", "EDICAO_CAPA"},     {"Código Barras...: ", "CODIGO_BARRAS"},
};
} // namespace

CoverPicture::CoverPicture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("iCapa"));
    setAlignment(Qt::AlignCenter);
    // The Ignored size policy and a 1×1 minimum let the layout shrink the label below its pixmap's
    // size, which fit() needs to scale the picture down.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CoverPicture::setDataSet(DataSet *editions)
{
    // Drops every connection from the old dataset to this label, so its signals no longer mark the
    // picture stale.
    if (m_editions)
        disconnect(m_editions, nullptr, this, nullptr);
    m_editions = editions;
    if (editions) {
        connect(editions, &DataSet::currentChanged, this, &CoverPicture::stale);
        connect(editions, &DataSet::reset, this, &CoverPicture::stale);
        connect(editions, &DataSet::stateChanged, this, &CoverPicture::stale);
        // Only a change to the current row matters; edits of other rows leave the shown cover as
        // it is.
        connect(editions, &DataSet::rowChanged, this, [this](int pos) {
            if (m_editions && pos == m_editions->recNo())
                stale();
        });
    }
    // The new dataset's cover, or none for null, replaces whatever was shown.
    stale();
}

void CoverPicture::reload()
{
    stale();
}

void CoverPicture::stale()
{
    m_stale = true;
    // a hidden picture is read when it shows, not at every move of the list
    if (isVisible())
        load();
}

void CoverPicture::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    if (m_stale)
        load();
}

void CoverPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void CoverPicture::load()
{
    m_stale = false;
    // No dataset, an inactive one, no current row, an empty CAPA or an unset folder all give an
    // empty path, which clears both picture and hint.
    const QString path = m_editions ? covers::pathOf(*m_editions) : QString();
    if (path.isEmpty()) {
        m_picture = {};
        m_hint.clear();
    } else {
        // The file is read as "jpeg"; a null image leaves no picture and keeps the reader's error
        // text as the hint.
        QImageReader reader(path, "jpeg");
        QImage picture = reader.read();
        if (picture.isNull()) {
            m_picture = {};
            m_hint = reader.errorString();
        } else {
            m_picture = std::move(picture);
            QStringList lines;
            for (const auto &[label, name] : kHintLines) {
                // A missing field gives its label with nothing after it, so the hint always has
                // eight lines.
                const Field *field = m_editions->findField(QLatin1String(name));
                lines << QString::fromUtf8(label) + (field ? field->asString() : QString());
            }
            m_hint = lines.join(u'\n');
        }
    }
    // a fixed-width hint, so the labels line up
    setToolTip(m_hint.isEmpty() ? QString()
                                : QStringLiteral("<pre>%1</pre>").arg(m_hint.toHtmlEscaped()));
    fit();
}

void CoverPicture::fit()
{
    // With no picture the label is emptied, dropping the pixmap of the previous edition.
    if (m_picture.isNull()) {
        clear();
        return;
    }
    // Scaling always starts from the kept full image, so shrinking and then growing the label
    // loses no detail.
    QImage shown = m_picture;
    // Only a picture larger than the label in either direction is scaled, keeping its aspect
    // ratio; e.g. a 200×300 cover in a 400×200 label becomes about 133×200, while a smaller one
    // keeps its own size.
    if (shown.width() > width() || shown.height() > height())
        shown = shown.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}

} // namespace velto
