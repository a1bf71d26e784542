#pragma once

#include "vertex_mesh.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pw {

// An item drawn as one vertex-coloured mesh (see VertexMesh), rebuilt only
// when its size or one of its settings changes. Subclasses build the mesh in
// item coordinates and change settings through set(), which rebuilds and
// emits the setting's own signal (one per property, so a binding of one
// setting to another is no loop).
class MeshItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit MeshItem(QQuickItem *parent = nullptr);

protected:
    virtual void buildMesh(VertexMesh &mesh) const = 0;

    template <typename T, typename Owner>
    void set(T &field, const T &value, void (Owner::*changed)())
    {
        if (field == value)
            return;
        field = value;
        invalidateMesh();
        Q_EMIT(static_cast<Owner *>(this)->*changed)();
    }
    void invalidateMesh();

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool m_dirty = true;
};

} // namespace pw
