// The insurer's endorsement answer read into its result: kept apart from the client, for the fuzzer.
#include "edoc/cte/AverbacaoSeguro.h"

#include "core/Exceptions.h"

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace edoc {

namespace {

// The answer as a small tree of elements, read without entities or a document type.
struct NoAverbacao {
    // `nome` is the local name, without a namespace prefix; `texto` gathers the element's own
    // characters, not those of its children.
    QString nome, texto;
    // Each node owns its children through pointers, so a node keeps its address while this vector
    // grows; the reader's stack relies on that.
    std::vector<std::unique_ptr<NoAverbacao>> filhos;
    const NoAverbacao* filho(const QString& n) const
    {
        // An exact, case-sensitive match among the direct children; of several with the same name,
        // the first in document order wins.
        for (const auto& f : filhos)
            if (f->nome == n)
                return f.get();
        return nullptr;
    }
    // The text at a path of children ("PROTOCOLO/DATA"); empty when one is missing.
    QString em(const QString& caminho) const
    {
        // Goes down one level per part: "PROTOCOLO/DATA" asks this node for PROTOCOLO, then that
        // node for DATA. The text comes back untrimmed, and a missing element can't be told from
        // an empty one.
        const NoAverbacao* n = this;
        for (const QString& parte : caminho.split(u'/')) {
            n = n->filho(parte);
            if (!n)
                return {};
        }
        return n->texto;
    }
};

std::unique_ptr<NoAverbacao> leArvoreAverbacao(const QString& texto)
{
    // The limit bounds the stack and also the recursion by which the nested owners free the tree.
    // Sixty-four open elements are accepted; a sixty-fifth inside them throws.
    constexpr int kProfundidade = 64;
    QXmlStreamReader xml(texto);
    std::unique_ptr<NoAverbacao> raiz;
    std::vector<NoAverbacao*> pilha;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(pilha.size()) >= kProfundidade)
                throw core::Exception(QStringLiteral("Retorno da averbação com elementos aninhados demais."));
            auto no = std::make_unique<NoAverbacao>();
            no->nome = xml.name().toString();
            // Taken before `no` is moved into its owner, since the stack needs the address
            // afterwards.
            NoAverbacao* p = no.get();
            if (pilha.empty()) {
                if (raiz)
                    throw core::Exception(QStringLiteral("Retorno da averbação com mais de um elemento raiz."));
                raiz = std::move(no);
            } else {
                pilha.back()->filhos.push_back(std::move(no));
            }
            pilha.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an unmatched end tag as an error, not as an EndElement, so the
            // stack is never empty here.
            pilha.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Appended, because child elements or CDATA can split one element's text into several
            // tokens; blanks outside the root are dropped.
            if (!pilha.empty())
                pilha.back()->texto += xml.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw core::Exception(QStringLiteral("Retorno da averbação com declarações de tipo ou entidades, não aceito."));
        default:
            break;
        }
    }
    // Malformed input ends the loop as an Invalid token, so the error is looked at here and the
    // partial tree is thrown away.
    if (xml.hasError() || !raiz)
        throw core::Exception(QStringLiteral("Retorno da averbação não é um XML válido: %1").arg(xml.errorString()));
    return raiz;
}

} // namespace

TXMLAverbacao LeRetornoAverbacao(const QString& retorno)
{
    TXMLAverbacao r;
    r.XML = retorno;
    const QString alto = retorno.toUpper();
    // Chosen on the raw text, AVERBADO before TESTE; whatever has neither tag is taken as ERRO,
    // which must then exist directly under the root or the read throws.
    const QString tipo = alto.contains(QLatin1String("<AVERBADO>")) ? QStringLiteral("AVERBADO")
                         : alto.contains(QLatin1String("<TESTE>"))  ? QStringLiteral("TESTE")
                                                                     : QStringLiteral("ERRO");
    const auto raiz = leArvoreAverbacao(retorno);
    const NoAverbacao* no = raiz->filho(tipo);
    if (!no)
        throw core::Exception(QStringLiteral("Retorno da averbação sem o elemento %1 sob %2.").arg(tipo, raiz->nome));
    r.NumDoc = no->em(QStringLiteral("NUMDOC"));
    r.SerieDoc = no->em(QStringLiteral("SERIEDOC"));
    r.FilialDoc = no->em(QStringLiteral("FILIALDOC"));
    r.CNPJEmissor = no->em(QStringLiteral("CNPJEMISSOR"));
    // An endorsement and a test answer share one layout, with PROTOCOLO directly under the chosen
    // element; only `tipoRetorno` tells them apart.
    if (tipo != u"ERRO") {
        r.DataAverbacao = no->em(QStringLiteral("PROTOCOLO/DATA"));
        r.HoraAverbacao = no->em(QStringLiteral("PROTOCOLO/HORA"));
        r.ProtocoloAverbacao = no->em(QStringLiteral("PROTOCOLO/PROTOCOLONUMERO"));
        r.tipoRetorno = tipo == u"AVERBADO" ? TTipoRetorno::trAverbado : TTipoRetorno::trTeste;
        return r;
    }
    r.CodigoErro = no->em(QStringLiteral("ERRODETALHE/CODIGO"));
    r.ValorEnviado = no->em(QStringLiteral("ERRODETALHE/VALORENVIADO"));
    r.ValorEsperado = no->em(QStringLiteral("ERRODETALHE/VALORESPERADO"));
    r.Limite = no->em(QStringLiteral("ERRODETALHE/LIMITE"));
    r.DescCompletaErro = no->em(QStringLiteral("ERRODETALHE/DESCCOMPLETA"));
    r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    // Here PROTOCOLO sits under ERRODETALHE, and the type set just above is replaced, so callers
    // see an endorsement with the error fields still filled.
    if (r.CodigoErro == u"001") {   // already endorsed: the protocol comes with the error
        r.DataAverbacao = no->em(QStringLiteral("ERRODETALHE/PROTOCOLO/DATA"));
        r.HoraAverbacao = no->em(QStringLiteral("ERRODETALHE/PROTOCOLO/HORA"));
        r.ProtocoloAverbacao = no->em(QStringLiteral("ERRODETALHE/PROTOCOLO/PROTOCOLONUMERO"));
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

} // namespace edoc
