/*
 * Asks in a modal box whether to trust a server's certificate and returns true only when Trust was
 * clicked. The changed flag picks the wording, for a first meeting or a replaced certificate.
 */
#include "ui/CertificateQuestion.h"

#include <QMessageBox>
#include <QPushButton>

bool askToTrust(QWidget* parent, const HttpCertificate& certificate, bool changed) {
    const QString place = QStringLiteral("%1:%2").arg(certificate.host).arg(certificate.port);
    const QString question =
        changed ? QStringLiteral("The server at %1 now shows a different certificate than the one "
                                 "you trusted there. Trust the new certificate?")
                      .arg(place)
                : QStringLiteral("The certificate of the server at %1 is not trusted by this "
                                 "system. Trust it for this server?")
                      .arg(place);
    // Filled in by one arg() call, so percent signs in the certificate's own texts stay as they
    // are.
    const QString details = QStringLiteral("Subject: %1\nIssuer: %2\nValid from: %3\n"
                                           "Valid until: %4\nSHA-256 fingerprint: %5")
                                .arg(certificate.subject, certificate.issuer, certificate.validFrom,
                                     certificate.validUntil, certificate.sha256Fingerprint);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Certificate"), question,
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("CertificateQuestion"));
    box.setInformativeText(details);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* trust = box.addButton(QStringLiteral("Trust"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter in the freshly opened box and Escape both mean Cancel, so trusting takes a deliberate
    // step.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compares the button itself, because for custom buttons the value exec() returns is opaque.
    return box.clickedButton() == trust;
}
