/*
 * Keeps a list of accepted file types and a backdrop picture. Drag entry, each drag move and the
 * drop all filter the dragged URLs the same way, through Offered: only local files whose path the
 * types match are kept. A drag with no match is ignored at every step. A drop emits DropObject
 * with the matching paths, in the order urls() gives them.
 */
#include "windows/main/DropBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

DropBox::DropBox(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void DropBox::AcceptFileDrop(const FileType* type) {
    // A null type or one already listed is skipped, so each type is listed once.
    if (type && !types_.contains(type)) types_.append(type);
}

void DropBox::SetBackdrop(const QPixmap& picture) {
    backdrop_ = picture;
    update();
}

QStringList DropBox::Offered(const QMimeData* data) const {
    QStringList items;
    if (!data || !data->hasUrls()) return items;
    for (const QUrl& url : data->urls()) {
        // Remote URLs have no local path to match, so they are dropped here.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (FileTypes::Matches(types_, path)) items.append(path);
    }
    return items;
}

void DropBox::dragEnterEvent(QDragEnterEvent* event) {
    if (Offered(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DropBox::dragMoveEvent(QDragMoveEvent* event) {
    if (Offered(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DropBox::dropEvent(QDropEvent* event) {
    const QStringList items = Offered(event->mimeData());
    if (items.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit DropObject(items);
}

void DropBox::paintEvent(QPaintEvent*) {
    // With no backdrop set, nothing is painted.
    if (backdrop_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop_);
}
