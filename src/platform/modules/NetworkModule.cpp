// The network module: HTTP requests through QNetworkAccessManager, loaded at the first request so
// that the network libraries stay out of start-up.

#include "platform/ModuleInterfaces.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace {

class ManagerHttp : public ModuleHttp {
public:
    ~ManagerHttp() override {
        // Replies that end while the manager goes must not reach their requesters, who may be going too.
        manager_->disconnect();
        for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
            reply->disconnect();
    }

    void Get(const QUrl& address, int timeoutMs, Done done) override {
        QNetworkRequest request(address);
        request.setTransferTimeout(timeoutMs);
        QNetworkReply* reply = manager_->get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            // Any answer of the server counts, whatever its status; only a failure to get one does not.
            const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            done(answered, answered ? reply->readAll() : QByteArray());
        });
    }

private:
    std::unique_ptr<QNetworkAccessManager> manager_ = std::make_unique<QNetworkAccessManager>();
};

} // namespace

extern "C" Q_DECL_EXPORT ModuleHttp* trevindo_network_make() {
    return new ManagerHttp;
}
