#pragma once

#include "core/FileTypes.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QMimeData;

// A small box that shows a backdrop picture and takes dropped files and folders. It is offered only
// the dragged items of the types it accepts: a drag that carries none of them is not taken at all.
class DropBox : public QWidget {
    Q_OBJECT
public:
    explicit DropBox(QWidget* parent = nullptr);

    // Adds a type of item that the box accepts.
    void AcceptFileDrop(const FileType* type);
    const QList<const FileType*>& AcceptedTypes() const { return types_; }

    void SetBackdrop(const QPixmap& picture);
    const QPixmap& Backdrop() const { return backdrop_; }

signals:
    // A drop: the absolute paths of the dragged items of accepted types, in the drag's order.
    void DropObject(const QStringList& items);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList Offered(const QMimeData* data) const;

    QList<const FileType*> types_;
    QPixmap backdrop_;
};
