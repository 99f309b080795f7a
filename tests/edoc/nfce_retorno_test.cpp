// The manager's answers about a coupon: the status line read into the coupon's situation, the
// contingency step of a send, the returned XML out of its CDATA wrapper, and the fuzz corpus.
#include "edoc/pos/RetornoNFCe.h"
#include "tests/fuzz/nfce_answer/NFCeAnswerFuzz.h"
#include "tests/support/FuzzCorpus.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Feeds manager answers, written inline as delimited text, to the reader, the send step and the
// CDATA extractor, then checks the resulting record field by field. The plain reading tests go
// through this helper, which fixes the id, the separator and a stub description lookup. The send
// tests call processarRetornoManagerNFCe directly, because its result also depends on the
// contingency mode and the document type.
edoc::TRetornoManager leNFCe(const QString& linha)
{
    // The stub puts "texto de " before the code it receives, so a description of "texto de A"
    // shows that the lookup was called with "A".
    return edoc::lerRetornoManagerNFCe(linha, 7001, QStringLiteral("|"),
                                       [](const QString& s) { return QStringLiteral("texto de ") + s; });
}

TEST(RetornoNFCe, FieldsInTheOrderOfTheQuery)
{
    // Position alone gives a field its meaning, so the empty eighth and twelfth fields must keep
    // their separators. Dropping one would shift the date, number, series and XML that follow.
    const auto r = leNFCe("135260000012345|41261212345678000195650010000070011000070014|100|Autorizado o uso da NF-e|"
                          "AUTORIZADA|S|maria@exemplo.com.br||15/12/2026 14:31:02|7001|1|| <nfeProc/> ");
    // The id comes from the caller's argument; numero_documento below is the text of the tenth
    // field.
    EXPECT_EQ(r.id_documento, 7001);
    EXPECT_EQ(r.protocolo, "135260000012345");
    EXPECT_EQ(r.chaveAcesso, "41261212345678000195650010000070011000070014");
    // The check digit has no field of its own: it is the last character of the access key, here
    // the 4 that ends ...70014.
    EXPECT_EQ(r.digitoChaveAcesso, "4");
    EXPECT_EQ(r.codigoRetorno, "100");
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NF-e");
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.descricaoSituacao, "texto de A");
    EXPECT_EQ(r.eMailEnviado, "S");
    EXPECT_EQ(r.destinatariosEmail, "maria@exemplo.com.br");
    EXPECT_EQ(r.dataAutorizacao, "15/12/2026 14:31:02");
    EXPECT_EQ(r.numero_documento, "7001");
    EXPECT_EQ(r.serie_documento, "1");
    // The blanks around the XML in the last field are trimmed.
    EXPECT_EQ(r.xmlDestinatario, "<nfeProc/>");
    // The series is the rest of a line that ends there.
    EXPECT_EQ(leNFCe("1|2|3|4|AUTORIZADA|5|6|7|8|9|S1").serie_documento, "S1");
}

TEST(RetornoNFCe, SituationAndReasonWords)
{
    struct Caso { const char* motivo; const char* situacao; const char* esperado; };
    // Words match in either case, as "cancelada" gives C. A reason of "null" leaves AUTORIZADA,
    // CANCELADA and DENEGADA as they are, but turns REJEITADA from D into P.
    const Caso casos[] = {
        {"Autorizado o uso", "AUTORIZADA", "A"},
        {"Cancelamento homologado", "cancelada", "C"},
        {"Uso denegado", "DENEGADA", "G"},
        {"Rejeicao: CNPJ invalido", "REJEITADA", "D"},
        {"Inutilizacao homologada", "INUTILIZADA", "D"},
        {"Documento registrado", "REGISTRADA", "REGISTRADA"},   // any other word is kept
        {"Rejeicao: Duplicidade de NF-e", "AUTORIZADA", "P"},   // the reason wins over the word
        {"Existe NFe ja autorizado com essa numeracao", "REJEITADA", "P"},
        {"Lote em processamento", "", "P"},
        {"Uso indevido", "REJEITADA", "P"},
        {"InvalidContentType", "", "P"},
        {"Operation timed out", "", "P"},
        {"Nao consta na base de dados da SEFAZ", "REJEITADA", "P"},
        {"Não consta na base de dados da SEFAZ", "REJEITADA", "P"},
        {"NFC-e enviada", "RECEBIDA", "P"},
        {"null", "", "P"},
        {"null", "AUTORIZADA", "A"},
        {"null", "CANCELADA", "C"},
        {"null", "DENEGADA", "G"},
        {"null", "REJEITADA", "P"},
        {"", "", ""},
    };
    for (const Caso& c : casos) {
        // The reason lands in the fourth field and the situation word in the fifth. The text goes
        // through fromUtf8 because one reason has an accented "Não".
        const auto r = leNFCe(QStringLiteral("1|2|3|%1|%2|").arg(QString::fromUtf8(c.motivo), QString::fromUtf8(c.situacao)));
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.esperado)) << c.motivo << " / " << c.situacao;
        // The stub would return "texto de " even for an empty code, so an empty description here
        // means its text was not used for a blank situation.
        EXPECT_EQ(r.descricaoSituacao.isEmpty(), r.situacao.isEmpty());
    }
}

TEST(RetornoNFCe, ContingencyWordsOfTheSend)
{
    struct Caso {
        const char* modo;
        const char* resposta;
        bool aceito;
        const char* situacao;
        const char* codigo;
    };
    // Acceptance depends on mode and answer together: with DPEC, code 124 counts only when the
    // text also says "DPEC". The final situation varies too: REGISTRADA becomes R under OFFLINE
    // but stays whole under FS-DA, and an accepted AUTORIZADA under FSDA ends as P.
    const Caso casos[] = {
        {"FS-DA", "1|k|999|FS-DA|REGISTRADA|", true, "REGISTRADA", "999"},
        {"FS-DA", "1|k|100|ok|REGISTRADA|", false, "REGISTRADA", "100"},   // no 999: not in contingency
        {"DPEC", "1|k|124|DPEC recebido|RECEBIDA|", true, "RECEBIDA", "124"},
        {"DPEC", "1|k|124|recebido|RECEBIDA|", false, "RECEBIDA", "124"},
        {"OFFLINE", "1|k|999|registrada em contingencia|REGISTRADA|", true, "R", "999"},
        {"OFFLINE", "1|k|539|Rejeicao|REJEITADA|", false, "D", "539"},
        {"FSDA", "1|k|100|x|AUTORIZADA|", true, "P", "100"},
        {"Contingencia Offline", "1|k|100|x|REGISTRADA|", true, "REGISTRADA", "100"},
        {"Normal", "1|k|100|x|AUTORIZADA|", false, "A", "100"},
    };
    for (const Caso& c : casos) {
        const QString modo = QString::fromUtf8(c.modo);
        EXPECT_EQ(edoc::aceitoEmContingenciaNFCe(modo, QString::fromUtf8(c.resposta)), c.aceito) << c.modo;
        // The description lookup is left empty, so these cases also show that a send can be
        // processed without one.
        const auto r = edoc::processarRetornoManagerNFCe(QString::fromUtf8(c.resposta), modo, TTipoEnvioNFCe::teNFCE,
                                                         9, QStringLiteral("|"), {});
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.situacao)) << c.modo << " " << c.resposta;
        EXPECT_EQ(r.codigoRetorno, QString::fromUtf8(c.codigo)) << c.modo;
        EXPECT_EQ(r.id_documento, 9);
        // Acceptance replaces the manager's own description with the contingency text, while the
        // return code checked above stays as received.
        if (c.aceito) {
            EXPECT_EQ(r.descricaoRetorno, "NFCe emitida em Contingência " + modo);
            EXPECT_EQ(r.descricaoFormaEmissao, modo);
        }
    }
    // TeNFE changes only the document name in the message, from NFCe to NFe. With no lookup given,
    // "Em Digitação" comes from the send step itself.
    const auto offline = edoc::processarRetornoManagerNFCe("1|k|999|x|REGISTRADA|", "OFFLINE", TTipoEnvioNFCe::TeNFE, 9,
                                                           "|", {});
    EXPECT_EQ(offline.descricaoSituacao, "Em Digitação");
    EXPECT_EQ(offline.descricaoRetorno, "NFe emitida em Contingência OFFLINE");
    // A send's answer keeps no cancellation protocol.
    EXPECT_TRUE(edoc::processarRetornoManagerNFCe("1|k|100|x|AUTORIZADA|||||7|1|135|", "Normal", TTipoEnvioNFCe::teNFCE,
                                                  9, "|", {}).protocoloCancelamento.isEmpty());
    // A failure inside keeps the record read so far, with the manager-problem text.
    const auto falha = edoc::processarRetornoManagerNFCe("1|k|100|x|AUTORIZADA|", "Normal", TTipoEnvioNFCe::teNFCE, 9,
                                                         "|", [](const QString&) -> QString {
                                                             // The lookup runs after the situation has been
                                                             // worked out, so throwing here leaves "A" and code
                                                             // 100 in the record.
                                                             throw std::runtime_error("ORA-00942: table or view does not exist");
                                                         });
    // The exception's own text follows the fixed message after a carriage return, and together
    // they replace the "x" read from the answer.
    EXPECT_EQ(falha.descricaoRetorno, "Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r"
                                      "ORA-00942: table or view does not exist");
    EXPECT_EQ(falha.id_documento, 9);
    EXPECT_EQ(falha.situacao, "A");
    EXPECT_EQ(falha.codigoRetorno, "100");
}

TEST(RetornoNFCe, ReturnedXmlOutOfItsWrapper)
{
    struct Caso { const char* xml; const char* esperado; };
    // Text without a wrapper comes back unchanged, the marker is recognised in lower case too, and
    // the line break before the closing brackets is dropped with them.
    for (const Caso& c : {Caso{"<nfeProc><NFe/></nfeProc>", "<nfeProc><NFe/></nfeProc>"},
                          Caso{"<![CDATA[<nfeProc/>\r\n]]>", "<nfeProc/>"},
                          Caso{"<![CDATA[<nfeProc/>]]>", "<nfeProc/>"},
                          Caso{"<![cdata[<nfeProc/>]]>", "<nfeProc/>"},
                          Caso{"", ""}})
        EXPECT_EQ(edoc::extrairXMLCDATA(QString::fromUtf8(c.xml)), QString::fromUtf8(c.esperado)) << c.xml;
}

TEST(RetornoNFCe, FuzzCorpusReplays)
{
    // The directory macro must expand to a string literal, since it is joined to the rest of the
    // path at compile time.
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/nfce_answer/corpus"), fuzz::nfceAnswer);
}

} // namespace
