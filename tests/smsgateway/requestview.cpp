/*
 * Summarises a SOAP request body by element depth with QXmlStreamReader: depth 1 is the envelope,
 * a depth-2 Header sets hasHeader, depth 3 is the operation, and depth 4 holds its arguments.
 * rawContent returns the literal text between one tag pair.
 */
#include "requestview.h"

#include <QXmlStreamReader>

RequestView viewRequest(const std::string &body)
{
    RequestView view;
    QXmlStreamReader xml(QByteArray::fromStdString(body));
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            view.envelopeNamespace = xml.namespaceUri().toString();
            for (const auto &declaration : xml.namespaceDeclarations())
                view.declaredPrefixes << declaration.prefix().toString();
            view.envelopeAttributeCount = int(xml.attributes().size());
        } else if (depth == 2 && xml.name() == QLatin1String("Header")) {
            view.hasHeader = true;
        } else if (depth == 3) {
            ++view.bodyElementCount;
            view.operationNamespace = xml.namespaceUri().toString();
            view.operation = xml.name().toString();
            // Namespace declarations on the operation are counted together with its attributes.
            view.operationAttributeCount = int(xml.attributes().size() + xml.namespaceDeclarations().size());
        } else if (depth == 4) {
            RequestChild child;
            child.namespaceUri = xml.namespaceUri().toString();
            child.name = xml.name().toString();
            child.attributeCount = int(xml.attributes().size() + xml.namespaceDeclarations().size());
            // readElementText consumes through the matching end tag, so no EndElement token
            // follows and depth is lowered by hand.
            child.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth;
            view.children << child;
        }
    }
    // Any reader error clears wellFormed; fields read before the error are kept.
    view.wellFormed = !xml.hasError();
    return view;
}

// Matches only the exact tag with no attributes, taking the first closing tag after it; "<absent>"
// when either tag is missing.
std::string rawContent(const std::string &body, const std::string &qname)
{
    const std::string open = "<" + qname + ">";
    const std::string close = "</" + qname + ">";
    const auto start = body.find(open);
    if (start == std::string::npos)
        return "<absent>";
    const auto end = body.find(close, start);
    if (end == std::string::npos)
        return "<absent>";
    return body.substr(start + open.size(), end - start - open.size());
}
