#pragma once
#include "prints/PreviewSinryoOwner.h"

#include <QObject>

// A report whose pages the treatment preview shows and which frees itself
// when closed: the preview's close waits while a print run is on, and
// Close takes the report off its links once (detach), then deletes it.
class TPreviewSinryoReport : public QObject, public TPreviewSinryoOwner {
public:
    using QObject::QObject;

    // Closes the preview it shows and frees the report.
    void Close();
    // True while a print run is on.
    bool IsPrinting() const { return m_printing; }

    // TPreviewSinryoOwner
    void ClosePreview() override;

protected:
    bool ownsPreview() const;
    // Off the report's links, the preview it shows closed, its global
    // cleared. Each report calls it from its destructor as well.
    virtual void detach() = 0;

    bool m_printing = false;
    bool m_closing = false;
};
