/*
 * Guards Close so it runs once: it unlinks the report through detach, then schedules its deletion,
 * and ClosePreview does nothing while a print run is on.
 */
#include "prints/ui/PreviewSinryoReport.h"
#include "prints/ui/PreviewSinryo.h"

void TPreviewSinryoReport::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    detach();
    deleteLater();
}

void TPreviewSinryoReport::ClosePreview()
{
    if (!m_printing)
        Close();
}

bool TPreviewSinryoReport::ownsPreview() const
{
    return PreviewSinryoShows(this);
}
