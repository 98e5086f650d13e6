// Small records the globals carry between the UI and the application.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace morvane::desktop::ui {

// The uncommitted transform of a clip under a gesture or a nudge: nine numbers and four flags,
// in the one layout the preview, the transform section and the handlers share.
struct LiveTransform {
    Q_GADGET
    QML_VALUE_TYPE(liveTransform)
    Q_PROPERTY(double position_x MEMBER position_x)
    Q_PROPERTY(double position_y MEMBER position_y)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double scale_x MEMBER scale_x)
    Q_PROPERTY(double scale_y MEMBER scale_y)
    Q_PROPERTY(double rotation MEMBER rotation)
    Q_PROPERTY(double anchor_x MEMBER anchor_x)
    Q_PROPERTY(double anchor_y MEMBER anchor_y)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(bool found MEMBER found)
    Q_PROPERTY(bool moved MEMBER moved)
    Q_PROPERTY(bool flip_horizontal MEMBER flip_horizontal)
    Q_PROPERTY(bool flip_vertical MEMBER flip_vertical)

public:
    double position_x = 0;
    double position_y = 0;
    double scale = 0;
    double scale_x = 0;
    double scale_y = 0;
    double rotation = 0;
    double anchor_x = 0;
    double anchor_y = 0;
    double opacity = 0;
    bool found = false;
    bool moved = false;
    bool flip_horizontal = false;
    bool flip_vertical = false;
    bool operator==(const LiveTransform&) const = default;
};

// The preview's zoom and pan after a clamp, a pan or a zoom about a point.
struct PreviewViewRecord {
    Q_GADGET
    QML_VALUE_TYPE(previewView)
    Q_PROPERTY(double zoom MEMBER zoom)
    Q_PROPERTY(double pan_x MEMBER pan_x)
    Q_PROPERTY(double pan_y MEMBER pan_y)

public:
    double zoom = 0;
    double pan_x = 0;
    double pan_y = 0;
    bool operator==(const PreviewViewRecord&) const = default;
};

}  // namespace morvane::desktop::ui
