// Reads a request body as the gateway would: envelope, request element and
// its children in order.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

struct RequestChild
{
    QString namespaceUri;
    QString name;
    QString text;
    int attributeCount = 0;
};

struct RequestView
{
    bool wellFormed = false;
    QString envelopeNamespace;
    QStringList declaredPrefixes;  // on the envelope, in order
    int envelopeAttributeCount = 0;
    bool hasHeader = false;
    int bodyElementCount = 0;
    QString operationNamespace;
    QString operation;
    int operationAttributeCount = 0;
    QList<RequestChild> children;
};

RequestView viewRequest(const std::string &body);

// The raw characters between <qname> and </qname>, as sent; "<absent>" when
// the element is not there.
std::string rawContent(const std::string &body, const std::string &qname);
