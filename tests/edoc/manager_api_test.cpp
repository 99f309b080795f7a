// The transport to the document manager: the readers of its answers as tables, and the exact
// requests that reach the local peer.
#include "edoc/manager/ManagerAPI.h"
#include "tests/fuzz/manager_answer/ManagerAnswerFuzz.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/Printers.h"
#include "tests/support/net/ManagerPeer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using edoc::AbaDocumento;

namespace {

// Runs the call and turns its outcome into a string, so that a raise and a quiet return are both
// checked with one comparison. The marker "<nada>" keeps "nothing was raised" apart from an
// exception with an empty message. An exception not derived from core::Exception passes through
// and fails the test.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::Exception& e) {
        return e.message();
    }
    return QStringLiteral("<nada>");
}

// The two keys have 44 digits and differ only in the 35th (index 34), so a changed result between
// them comes from that digit alone. Both have 55 as digits 21 and 22 and end in 5, which the field
// test further down reads back.
const QString kChaveNormal = QStringLiteral("35200114200166000187550010000000271000000275");   // 35th: '1'
const QString kChaveEpec = QStringLiteral("35200114200166000187550010000000274000000275");     // 35th: '4'

} // namespace

TEST(ManagerAPI, ErrorAnswersRaiseTheServiceClassAndMessage)
{
    struct Caso { QString retorno, delimitador, mensagem; };
    // The message is the second field, a space and all the rest. In the row cut at ";", "falhou;
    // de novo" holds the delimiter itself and still arrives whole. The marker may follow other
    // text, as in "Erro: EXCEPTION", and the delimiter may be longer than one character. With a
    // single field after the marker, that field is the whole message.
    const std::vector<Caso> casos = {
        {"EXCEPTION|EManagerAutenticacao|Credenciais inválidas", "|", "EManagerAutenticacao Credenciais inválidas"},
        {"exception;EClasse;falhou; de novo", ";", "EClasse falhou; de novo"},          // lower case counts
        {"Erro: EXCEPTION#EX#mensagem", "#", "EX mensagem"},
        {"EXCEPTION||EDuplo||texto", "||", "EDuplo texto"},
        {"EXCEPTION", "|", "EXCEPTION"},                                                   // nothing else to say
        {"EXCEPTION|só a mensagem", "|", "só a mensagem"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.retorno.toStdString());
        // The check that only answers yes or no gets no delimiter: it has to find the marker
        // whatever separates the fields. The raising one needs the delimiter to cut out class and
        // message.
        EXPECT_TRUE(edoc::validaExceptionSemRetornarExcecao(c.retorno));
        EXPECT_EQ(mensagemDe([&] { edoc::validaException(c.retorno, c.delimitador); }), c.mensagem);
    }
    // An empty answer counts as no error here, so a caller that needs content has to test for it
    // separately.
    for (const QString ok : {"OK| Modo alterado", "", "AMBIENTE=Produção"}) {
        EXPECT_FALSE(edoc::validaExceptionSemRetornarExcecao(ok));
        EXPECT_EQ(mensagemDe([&] { edoc::validaException(ok, "|"); }), "<nada>");
    }
}

TEST(ManagerAPI, StatusLinesMapTheSituation)
{
    // The inputs are the reason, the manager's word, the key and the tab; the expected results are
    // the situation code and the EPEC flag.
    struct Caso {
        QString motivo, palavra, chave;
        AbaDocumento aba;
        QString situacao;
        bool epec;
    };
    // The word alone does not decide. "AUTORIZADA" with the reason "Lote em processamento" gives
    // P, not A. "REJEITADA" gives D, but P when the reason speaks of a duplicate or the key is an
    // EPEC one. The date reason gives P on the MDF-e tab and D on the NF-e tab. "ENVIADA" with
    // "Lote recebido" comes back as the word itself, so callers must also accept values longer
    // than one letter.
    const std::vector<Caso> casos = {
        {"Autorizado o uso da NF-e", "AUTORIZADA", kChaveNormal, AbaDocumento::NFe, "A", false},
        {"Cancelamento homologado", "cancelada", kChaveNormal, AbaDocumento::NFe, "C", false},
        {"Uso denegado", "DENEGADA", kChaveNormal, AbaDocumento::NFe, "G", false},
        {"MDF-e encerrado", "ENCERRADA", kChaveNormal, AbaDocumento::MDFe, "E", false},
        {"Rejeicao: CNPJ invalido", "REJEITADA", kChaveNormal, AbaDocumento::NFe, "D", false},
        {"Rejeicao: Duplicidade de NF-e", "REJEITADA", kChaveNormal, AbaDocumento::NFe, "P", false},
        {"Rejeicao: CNPJ invalido", "REJEITADA", kChaveEpec, AbaDocumento::NFe, "P", true},   // EPEC key
        {"Numeracao ja AUTORIZADO", "INUTILIZADA", kChaveNormal, AbaDocumento::NFe, "INUTILIZADA", false},
        {"Numeracao inutilizada", "INUTILIZADA", kChaveNormal, AbaDocumento::NFe, "D", false},
        {"Evento AUTORIZADO", "RECEBIDA", kChaveNormal, AbaDocumento::NFe, "P", false},
        {"Lote recebido", "ENVIADA", kChaveNormal, AbaDocumento::NFe, "ENVIADA", false},
        {"Lote em processamento", "AUTORIZADA", kChaveNormal, AbaDocumento::NFe, "P", false},
        {"Data posterior a data/hora", "REJEITADA", kChaveNormal, AbaDocumento::MDFe, "P", false},
        {"Data posterior a data/hora", "REJEITADA", kChaveNormal, AbaDocumento::NFe, "D", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.palavra + " / " + c.motivo).toStdString());
        // Thirteen fields, with the reason at index 3 and the word at index 4. The return code
        // stays 100 in every row, rejections included, so the mapping under test rests on the
        // texts, the key and the tab, not on the code.
        const QString linha = QStringList{"135200000012345", c.chave, "100", c.motivo, c.palavra, "S", "a@b.c",
                                          "", "01/02/2020 10:00:00", "27", "1", "", ""}.join('|');
        // The reader passed last receives the situation already mapped, not the manager's word:
        // for "AUTORIZADA" it is called with "A" and the description becomes "desc A". The id 42
        // is not in the line; it is carried over from the argument.
        const edoc::TRetornoManager r =
            edoc::lerRetornoManager(linha, 42, "|", c.aba, [](const QString& s) { return "desc " + s; });
        EXPECT_EQ(r.situacao, c.situacao);
        EXPECT_EQ(r.EPEC, c.epec);
        EXPECT_EQ(r.descricaoSituacao, "desc " + c.situacao);
        EXPECT_EQ(r.id_documento, 42);
    }
}

TEST(ManagerAPI, StatusLineFieldsAndShortLines)
{
    // The last field has filler before the XML and text after it. Only the nfeProc element, from
    // its opening to its closing tag, may end up in the result.
    const QString linha = "135|" + kChaveEpec + "|100|Autorizado o uso|AUTORIZADA|S|x@y.z|02/02/2020|01/02/2020|27|1|"
                          "999|XXXXXXXXX<nfeProc versao=\"4.00\"><NFe/></nfeProc>resto";
    edoc::TRetornoManager r = edoc::lerRetornoManager(linha, 1, "|", AbaDocumento::NFe, {});
    EXPECT_EQ(r.protocolo, "135");
    EXPECT_EQ(r.chaveAcesso, kChaveEpec);
    EXPECT_EQ(r.codigoRetorno, "100");
    EXPECT_EQ(r.eMailEnviado, "S");
    EXPECT_EQ(r.destinatariosEmail, "x@y.z");
    EXPECT_EQ(r.dataCancelamento, "02/02/2020");
    EXPECT_EQ(r.numero_documento, "27");
    EXPECT_EQ(r.serie_documento, "1");
    EXPECT_EQ(r.protocoloCancelamento, "999");
    // These three come out of the key, not from fields of their own: its last digit (5), its 35th
    // digit (4) and digits 21 and 22 (55).
    EXPECT_EQ(r.digitoChaveAcesso, "5");
    EXPECT_EQ(r.formaEmissao, "4");
    EXPECT_EQ(r.modeloDocumento, "55");
    EXPECT_EQ(r.xmlDestinatario, "<nfeProc versao=\"4.00\"><NFe/></nfeProc>");
    EXPECT_EQ(r.descricaoSituacao, "A");   // without a reader, the code itself

    // The MDF-e tab reads closing date and protocol instead of the XML.
    r = edoc::lerRetornoManager("p|k|1|m|ENCERRADA|||||||pc|03/03/2020|enc", 1, "|", AbaDocumento::MDFe, {});
    // Index 12, which holds the XML on the NF-e tab, is the closing date here, and index 13 is the
    // closing protocol. Reading such a line with the wrong tab would therefore mix up date and
    // XML.
    EXPECT_EQ(r.dataEncerramento, "03/03/2020");
    EXPECT_EQ(r.protocoloEncerramento, "enc");
    EXPECT_TRUE(r.xmlDestinatario.isEmpty());

    // A short line leaves the missing fields empty; the last field present takes the rest.
    r = edoc::lerRetornoManager("135|chave|539", 1, "|", AbaDocumento::NFe, {});
    // With three fields there is no word at index 4, and the situation stays empty instead of
    // falling back to P or D. The text "chave" is too short to hold a document model, so that
    // stays empty as well.
    EXPECT_EQ(r.codigoRetorno, "539");
    EXPECT_TRUE(r.descricaoRetorno.isEmpty());
    EXPECT_TRUE(r.situacao.isEmpty());
    EXPECT_TRUE(r.descricaoSituacao.isEmpty());
    EXPECT_TRUE(r.modeloDocumento.isEmpty());

    // A failing reader becomes the manager's problem message.
    EXPECT_EQ(mensagemDe([] {
                  // The reader's own text is kept after the "\r", so the database error stays
                  // visible behind the general warning.
                  edoc::lerRetornoManager("p|k|1|m|AUTORIZADA", 1, "|", AbaDocumento::NFe,
                                          [](const QString&) -> QString { throw core::Exception("ORA-00942"); });
              }),
              "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \rORA-00942");
}

TEST(ManagerAPI, ContingencyStep)
{
    // One row is the mode, the manager's answer, whether it counts as accepted, and the code and
    // reason expected after the adjustment.
    struct Caso { QString modo, retorno; bool aceito; QString codigo, motivo; };
    // Each mode has its own proof of acceptance, read without regard to case. FS-DA needs both
    // "registrada" and 999, CONTINGENCIA accepts "Registrada" alone, DPEC needs 124 with
    // "recebido", and EPEC takes 124 with "enviada" or "recebido". In Normal mode an answer
    // holding the words of all the others is still refused.
    const std::vector<Caso> casos = {
        {"FS-DA", "lote registrada cstat 999", true, "999", "NFe emitida em Contingência FS-DA"},
        {"FS-DA", "REGISTRADA 100", false, "100", "m"},
        {"CONTINGENCIA", "Registrada", true, "999", "MDFe emitido em Contingência"},
        {"DPEC", "DPEC 124 RECEBIDO", true, "124", "NFe emitida em Contingência DPEC"},
        {"DPEC", "DPEC 124", false, "100", "m"},
        {"EPEC", "EPEC 124 enviada", true, "124", "NFe emitida em Contingência EPEC"},
        {"EPEC", "EPEC 124 recebido", true, "124", "NFe emitida em Contingência EPEC"},
        {"EPEC", "EPEC 125 recebido", false, "100", "m"},
        {"Normal", "REGISTRADA 999 EPEC 124 RECEBIDO", false, "100", "m"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.modo + ": " + c.retorno).toStdString());
        EXPECT_EQ(edoc::aceitoEmContingencia(c.modo, c.retorno), c.aceito);
        // The result starts as an authorised one with code 100. An accepted contingency must
        // overwrite it, so A becomes P and the code becomes 999 or 124; a refused one must leave
        // every checked field as it was.
        edoc::TRetornoManager r;
        r.codigoRetorno = "100";
        r.descricaoRetorno = "m";
        r.situacao = "A";
        edoc::ajustaContingencia(r, c.modo, edoc::aceitoEmContingencia(c.modo, c.retorno));
        EXPECT_EQ(r.codigoRetorno, c.codigo);
        EXPECT_EQ(r.descricaoRetorno, c.motivo);
        EXPECT_EQ(r.situacao, c.aceito ? "P" : "A");
        EXPECT_EQ(r.descricaoSituacao, c.aceito ? "Processamento" : "");
        EXPECT_EQ(r.descricaoFormaEmissao, c.aceito ? c.modo : "");
    }
    // A rejection under EPEC outside contingency is not accepted, but its reason gains advice to
    // wait and send again. The manager's own text stays in front, before the "\r".
    edoc::TRetornoManager epec;
    epec.EPEC = true;
    epec.codigoRetorno = "468";
    epec.descricaoRetorno = "Rejeicao";
    edoc::ajustaContingencia(epec, "Normal", false);
    EXPECT_EQ(epec.descricaoRetorno, "Rejeicao\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional "
                                     "e Realize a Trasmissão da NFe Novamente.");
}

TEST(ManagerAPI, ServiceStatusAndModeWords)
{
    // Each entry sits on its own line and ends in "|". For SCAN and NORMAL the number is skipped
    // and the text after it is taken, without the trailing ";" that NORMAL carries here.
    const QString status = "AMBIENTE=Homologação|\r\nMODOATUAL=FS|\r\nSCAN=107|Serviço SCAN em Operação|\r\n"
                           "NORMAL=108|Serviço Paralisado Momentaneamente;|\r\n[Estatística]|Enviadas=3";
    const edoc::StatusServico s = edoc::lerStatusServico(status);
    EXPECT_EQ(s.ambiente, "Homologação");
    EXPECT_EQ(s.modo, "FS");
    EXPECT_EQ(s.scan, "Serviço SCAN em Operação");
    EXPECT_EQ(s.normal, "Serviço Paralisado Momentaneamente");

    // Several words share one entry: FSDA and FS are item 1, SVCAN and SVCRS item 2. A word with
    // no entry, such as DPEC or an empty one, gives -1, which a caller must not use as a list
    // position.
    struct Modo { QString palavra; int item; };
    for (const Modo& m : std::vector<Modo>{{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"SVCAN", 2}, {"SVCRS", 2},
                                           {"EPEC", 3}, {"DPEC", -1}, {"", -1}}) {
        SCOPED_TRACE(m.palavra.toStdString());
        EXPECT_EQ(edoc::itemDoModo(m.palavra), m.item);
    }
}

// The MDF-e status: the mode word as the window compares it, "Normal" only as the manager writes it.
// A batch's answer line names its key after the batch, or first in the contingency form.
TEST(ManagerAPI, MDFeStatusAndBatchLines)
{
    struct Status { QString modoAtual, modo; };
    // The word comes back with its case and accent untouched, so "Normal" and "NORMAL" remain
    // different values for whoever compares them.
    for (const Status& c : std::vector<Status>{{"Normal", "Normal"}, {"NORMAL", "NORMAL"}, {"Contingência", "Contingência"},
                                               {"CONTINGENCIA", "CONTINGENCIA"}}) {
        // The service text is taken from the NORMAL entry; SCAN holds "x" here so that a mix-up
        // would show.
        const edoc::StatusMDFe s = edoc::lerStatusServicoMDFe(
            "AMBIENTE=Produção|\r\nMODOATUAL=" + c.modoAtual + "|\r\nSCAN=107|x|\r\nNORMAL=107|Serviço em Operação;|\r\n"
            "[Estatística]|Enviadas=0");
        EXPECT_EQ(s.ambiente, "Produção");
        EXPECT_EQ(s.modo, c.modo);
        EXPECT_EQ(s.sefaz, "Serviço em Operação");
    }
    // This key contains 999, which is also the status in a contingency answer. The key must
    // therefore be found as a whole field, not by searching the line for the number. A line
    // without a key gives an empty string, not an error.
    const QString chave999 = "41261212345678000195580010000009991000000999";
    struct Linha { QString linha, chave; };
    for (const Linha& l : std::vector<Linha>{{"12|" + chave999 + "|103|Arquivo recebido", chave999},
                                             {chave999 + "|999|Registrado", chave999},
                                             {chave999 + "|124|Emitido em Contingência", chave999},
                                             {"12|" + chave999, chave999},
                                             {"só texto", ""},
                                             {"", ""}}) {
        SCOPED_TRACE(l.linha.toStdString());
        EXPECT_EQ(edoc::chaveRespostaEnvioMDFe(l.linha, "|"), l.chave);
    }
}

TEST(ManagerAPI, CertificateTexts)
{
    // The notice starts at the words "Certificado vencido" and ends after the date and time, so
    // the class in front and "Renove." behind are dropped. The words match in any case but are
    // shown as received, and a text without them gives an empty notice.
    EXPECT_EQ(edoc::avisoCertificadoVencido("EXCEPTION|ECert|Certificado vencido em 01/01/2026 00:00:00. Renove."),
              "Atenção! Certificado vencido em 01/01/2026 00:00:00.");
    EXPECT_EQ(edoc::avisoCertificadoVencido("CERTIFICADO VENCIDO EM 1/1"), "Atenção! CERTIFICADO VENCIDO EM 1/1");
    EXPECT_EQ(edoc::avisoCertificadoVencido("AMBIENTE=Produção"), "");

    struct Caso { int dias, limite; QString aviso; };
    // The limit itself is outside the warning range: with a limit of 50, 49 days warn and 50 do
    // not. Zero means today, and negative values mean already expired.
    for (const Caso& c : std::vector<Caso>{{49, 50, "Faltam 49 Dia(s) para vencer o Certificado Digital!"},
                                           {50, 50, ""},
                                           {1, 50, "Faltam 1 Dia(s) para vencer o Certificado Digital!"},
                                           {0, 50, "O Certificado Digital Vence Hoje!"},
                                           {-3, 50, "O Certificado Digital expirou!"},
                                           {400, 50, ""}}) {
        SCOPED_TRACE(c.dias);
        EXPECT_EQ(edoc::avisoValidadeCertificado(c.dias, c.limite), c.aviso);
    }
}

TEST(ManagerAPI, SettingsAreCheckedAndNamed)
{
    const edoc::ParametrosEDoc completo{"127.0.0.1", "8080", "grupo1", "usuario1", "senha1", "|", "14200166000187"};
    // Each case spoils one field of a complete set, so the message can only come from that field.
    struct Caso { std::function<void(edoc::ParametrosEDoc&)> muda; QString mensagem; };
    // A null value and a blank one both count as not configured. Line breaks and ";" are refused
    // because the values go unencoded into the Cookie header, where ";" ends the value and a line
    // break ends the header.
    const std::vector<Caso> casos = {
        {[](auto& p) { p.host = QVariant(); }, "Atenção! Host não configurado!"},
        {[](auto& p) { p.porta = ""; }, "Atenção! Porta não configurada!"},
        {[](auto& p) { p.grupo = QVariant(); }, "Atenção! Grupo não configurado!"},
        {[](auto& p) { p.usuario = " "; }, "Atenção! Usuario não configurado!"},
        {[](auto& p) { p.senha = QVariant(); }, "Atenção! Senha não configurada!"},
        {[](auto& p) { p.delimitador = QVariant(); }, "Atenção! Delimitador não configurado!"},
        {[](auto& p) { p.senha = "abc;def"; }, "Atenção! Senha do eDoc contém caracteres não permitidos (quebra de linha ou \";\")!"},
        {[](auto& p) { p.usuario = "u\r\nX-Injetado: 1"; }, "Atenção! Usuario do eDoc contém caracteres não permitidos (quebra de linha ou \";\")!"},
        {[](auto& p) { p.cnpj = "1\n"; }, "Atenção! CNPJ do eDoc contém caracteres não permitidos (quebra de linha ou \";\")!"},
        {[](auto& p) { p.porta = "80a"; }, "Atenção! Porta inválida!"},
        {[](auto& p) { p.host = "127.0.0.1/x?y"; }, "Atenção! Host inválido!"},
        {[](auto& p) { p.host = "ftp://127.0.0.1"; }, "Atenção! Host inválido!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        edoc::TManagerAPI api;
        // Good settings go in first, so that the checks below can tell what a refused set leaves
        // behind: the old address is kept, yet requests stop until a valid set is given.
        api.configura(completo);
        edoc::ParametrosEDoc p = completo;
        c.muda(p);
        EXPECT_EQ(mensagemDe([&] { api.configura(p); }), c.mensagem);
        EXPECT_EQ(api.ServerURL(), "http://127.0.0.1:8080");   // kept
        // No request leaves with settings that were refused: it names what is missing.
        EXPECT_EQ(mensagemDe([&] { api.get("/ManagerAPIWeb/nfe/status"); }),
                  "Requisição não enviada ao Manager eDoc. " + c.mensagem);
    }
    // An object that was never configured has no stored reason to quote and gives a different
    // message.
    edoc::TManagerAPI nova;
    EXPECT_EQ(mensagemDe([&] { nova.get("/ManagerAPIWeb/nfe/status"); }),
              "Requisição não enviada ao Manager eDoc: parâmetros do eDoc não lidos.");
    edoc::ParametrosEDoc https = completo;
    https.host = "https://127.0.0.1";
    nova.configura(https);
    EXPECT_EQ(nova.ServerURL(), "https://127.0.0.1:8080");
}

TEST(ManagerAPI, RequestsReachThePeerEncodedFieldByField)
{
    support::ManagerPeer peer;
    // The values hold "&", "=", "@" and an accent on purpose: the cookie must carry them as they
    // are, while the query and the form body must encode them.
    peer.setCredenciais("14200166000187", "grupo&1", "usuário", "s=nh@");
    edoc::TManagerAPI api;
    api.configura({"127.0.0.1", QString::number(peer.port()), "grupo&1", "usuário", "s=nh@", "|", "14200166000187"});

    EXPECT_TRUE(api.get("/ManagerAPIWeb/nfe/status").startsWith("AMBIENTE=Homologação|"));
    support::PeerRequest r = peer.http().lastRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/ManagerAPIWeb/nfe/status");
    // The cookie keeps the values as stored (the service reads them so); no Content-Encoding.
    EXPECT_EQ(r.header("Cookie"), QString("ManagerAPIWeb=cnpj=14200166000187&grupo=grupo&1&usuario=usuário&senha=s=nh@;").toUtf8());
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(r.header("Content-Language"), "pt-br");
    EXPECT_EQ(r.header("Content-Encoding"), "");

    // The key itself contains "&limite=99". Sent unencoded it would split the filter and add a
    // second limite parameter; encoded as %26 and %3D it stays inside Filtro, and the peer finds
    // the document under its full key.
    peer.setDocumento("3520&limite=99", {"1", "k", "100", "ok", "AUTORIZADA"});
    EXPECT_EQ(api.get("/ManagerAPIWeb/nfe/consulta",
                      {{"limite", "1"}, {"Campos", "nprotenvio,chave"}, {"Filtro", "chave=3520&limite=99"}}),
              "1|k|100|ok|AUTORIZADA");
    EXPECT_EQ(peer.http().lastRequest().query, "limite=1&Campos=nprotenvio%2Cchave&Filtro=chave%3D3520%26limite%3D99");

    // The third argument is a bare word: it goes first in the query, without a "=", and the named
    // fields follow it in the order given.
    api.get("/ManagerAPIWeb/nfe/modo", {{"Grupo", "grupo&1"}, {"CNPJ", "14200166000187"}}, "GETVENCIMENTOCERTIFICADO");
    EXPECT_EQ(peer.http().lastRequest().query, "GETVENCIMENTOCERTIFICADO&Grupo=grupo%261&CNPJ=14200166000187");

    // A post puts its fields in the body with the same encoding: "35&x=1" becomes "35%26x%3D1".
    api.post("/ManagerAPIWeb/nfe/resolve", {{"chaveNota", "35&x=1"}});
    r = peer.http().lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "chaveNota=35%26x%3D1");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
}

// An error status with a body is the manager's own answer: its message reaches the caller as an
// error answer's does. A time-out, or an error status without a body, is no answer at all.
TEST(ManagerAPI, ErrorStatusesCarryTheManagersMessage)
{
    support::HttpPeer peer;
    edoc::TManagerAPI api;
    // 200 ms is far below the 20000 ms of the slow answer, so that case has to end in a time-out,
    // and the figure also appears in its expected message.
    api.http().setTimeoutMs(200);
    api.configura({"127.0.0.1", QString::number(peer.port()), "g", "u", "s", "|", "1"});
    const QString base = QString("http://127.0.0.1:%1").arg(peer.port());
    struct Caso {
        const char* nome;
        support::PeerAnswer resposta;
        QString mensagem;
        bool semResposta;   // EManagerTransporte: the manager said nothing
    };
    // The status alone does not decide the kind of error. 500 and 404 with a body are the manager
    // speaking, and an error line in the body gives just class and message, without address or
    // status. 502 with an empty body and a time-out are transport errors.
    const Caso casos[] = {
        {"a plain message", support::PeerAnswer::text("falha interna", 500),
         base + "/ManagerAPIWeb/nfe/status respondeu HTTP 500 (Internal Server Error). falha interna", false},
        {"an error line", support::PeerAnswer::text("EXCEPTION|EspdManNFeHandleNotFoundException|Nota não encontrada", 404),
         "EspdManNFeHandleNotFoundException Nota não encontrada", false},
        {"no body", support::PeerAnswer::text("", 502),
         base + "/ManagerAPIWeb/nfe/status respondeu HTTP 502 (Bad Gateway).", true},
        {"no answer in time", support::PeerAnswer::slow(20000, support::PeerAnswer::text("tarde")),
         "Tempo esgotado (200 ms) aguardando resposta de " + base + "/ManagerAPIWeb/nfe/status.", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        peer.answer("/ManagerAPIWeb/nfe/status", c.resposta);
        bool semResposta = false;
        EXPECT_EQ(mensagemDe([&] {
                      // The inner catch only notes the type and rethrows the same exception, so
                      // mensagemDe can still read its message. One request thus proves both the
                      // text and the class.
                      try {
                          api.get("/ManagerAPIWeb/nfe/status");
                      } catch (const edoc::EManagerTransporte&) {
                          semResposta = true;
                          throw;
                      }
                  }),
                  c.mensagem);
        EXPECT_EQ(semResposta, c.semResposta);
    }
}

// The fuzz corpus of the manager's answers, replayed.
TEST(ManagerAPI, FuzzCorpusReplays)
{
    // The macro must expand to a string literal, because it is joined to the rest of the path at
    // compile time.
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/manager_answer/corpus"), fuzz::managerAnswer);
}

// The manager's answers at the edges of the transport: one in Latin-1 read as written, one too
// long or still pouring in when the time is up ending in the manager's transport error.
namespace {

TEST(ManagerLimites, LatinAnswersReadAndEndlessOnesEndInATransportError)
{
    support::HttpPeer peer;
    // The bytes e7 and e3 are "ç" and "ã" in Latin-1 and are not valid UTF-8 in this place, so the
    // text only reads correctly if the charset of the Content-Type is honoured. A hex escape runs
    // on over any hex digit that follows; the "o" after \xe3 ends it.
    peer.answer("/ManagerAPIWeb/nfe/status",
                support::PeerAnswer::text("AMBIENTE=Homologa\xe7\xe3o|Autoriza\xe7\xe3o", 200, "text/plain; charset=ISO-8859-1"));
    // 4 GiB does not fit a 32-bit int, so the first factor is a qint64 to make the whole product
    // 64-bit.
    peer.answer("/ManagerAPIWeb/nfe/consulta", support::PeerAnswer::stream(qint64(4) * 1024 * 1024 * 1024));
    edoc::TManagerAPI api;
    api.configura({"127.0.0.1", QString::number(peer.port()), "g", "u", "s", "|", "1"});
    EXPECT_EQ(api.get("/ManagerAPIWeb/nfe/status"), QStringLiteral("AMBIENTE=Homologação|Autorização"));

    // The expected messages name the address without its query, although the request below carries
    // limite=1.
    const QString consulta = QStringLiteral("http://127.0.0.1:%1/ManagerAPIWeb/nfe/consulta").arg(peer.port());
    // Only the transport class is caught, so another kind of error fails the test instead of
    // passing with a similar text. A request that returns normally gives the marker string.
    const auto erro = [&] {
        try {
            api.get("/ManagerAPIWeb/nfe/consulta", {{"limite", "1"}});
        } catch (const edoc::EManagerTransporte& e) {
            return e.message();
        }
        return QStringLiteral("<nenhum erro de transporte>");
    };
    // 64 * 1024 is the 65536 of the message; the stream passes it long before it could end.
    api.http().setMaxAnswerBytes(64 * 1024);
    EXPECT_EQ(erro(), QStringLiteral("Resposta de %1 maior que o limite de 65536 bytes.").arg(consulta));
    // The limit now lies above the 4 GiB the peer streams, so size can no longer stop the read and
    // only the 250 ms can. Data still arriving must not extend that time.
    api.http().setMaxAnswerBytes(qint64(16) * 1024 * 1024 * 1024);
    api.http().setTimeoutMs(250);
    EXPECT_EQ(erro(), QStringLiteral("Tempo esgotado (250 ms) aguardando resposta de %1.").arg(consulta));
}

} // namespace
