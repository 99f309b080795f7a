// The CT-e tag text (TX2) of each layout built from the CT-e's tables against golden texts, the
// rules that differ between layouts, the technical responsible's hash, and the checks that keep a
// CT-e from being sent; the small readers of the manager's answers the CT-e side uses.
#include "edoc/cte/GerenciadorCTe.h"
#include "tests/edoc/Golden.h"
#include "tests/edoc/cte_fixture.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

using ctetest::chaveCTe;

// Checks the tag text built for a CT-e, and the validation run before its send, against rows
// written straight into the tables. SetUp files one CT-e per layout (801 on 4.00, 802 on 3.00, 803
// on 2.00), each loaded with cases its layout treats in its own way. The tests build the text with
// linhas and cut one repeated block out of it with bloco; after changing a row they must call
// linhas again, since a list already built does not follow the tables. The validation test files
// its own CT-e 900, and the reader tests at the end use no fixture.
class CTeTags : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        // 4.00: two vehicles (a trailer among them), one driver, the environment's names.
        cte(801, 31, "4.00");
        veiculo(1, 801, "ABC1D23", "03");
        // Filed second but with "00" where the other has "03": the vehicle order expected below
        // can then come only from that value, not from the id or the plate.
        veiculo(2, 801, "BCD2E34", "00");
        motorista(1, 801, "João da Silva", "123.456.789-09");
        // 3.00: the receiver takes the service; CST 20 with its reduction; production.
        cte(802, 32, "3.00");
        // The non-contributor flag stays 0 and the registration carries spaces around ISENTO, so
        // the taker's indicator of 2 has to come from the trimmed registration alone.
        exec("UPDATE NORIX_FIS.CTE SET TOMADOR_PAPEL = 2, TIPO_AMBIENTE = 1, ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 33.33, "
             "VALOR_DESONERACAO_ICMS = 10.5, CODIGO_BENEFICIO_ICMS = 'PR800001', RECEBEDOR_CNPJ = '98765432000110', "
             "RECEBEDOR_RAZAO_SOCIAL = 'Armazém Central Ltda', RECEBEDOR_ENDERECO = 'Rodovia BR 376', "
             "RECEBEDOR_NUMERO = 'km 5', RECEBEDOR_UF = 'PR', REC_NAOCONTRIBUINTE_ICMS = 0, "
             "RECEBEDOR_INSCRICAO_ESTADUAL = ' ISENTO ' WHERE ID_CTE = 802");
        veiculo(3, 802, "CDE3F45", "03");
        // Older layout: another taker, CST 90 out of the issuer's state, a paper note picked up
        // elsewhere, insurance, a toll voucher, six vehicles (a third party's among them), a driver.
        cte(803, 33, "2.00");
        exec("UPDATE NORIX_FIS.CTE SET TOMADOR_PAPEL = 4, TOMADOR_ID_ENTIDADE = 500, TOMADOR_CNPJ = '11222333000181', "
             "TOMADOR_RAZAO_SOCIAL = 'Tomadora Ltda', TOMADOR_TELEFONE = '1133334444', TOMADOR_UF = 'SP', "
             "TOMADOR_INSCRICAO_ESTADUAL = '1122334455', TOM_NAOCONTRIBUINTE_ICMS = 1, "
             "ICMS_CST = '90', CIDADE_INI_UF = 'SC', ICMS_ALIQUOTA_REDUCAO = 0, REGISTRO_CIOT = '123456789012', "
             "MRODO_DATA_PREVISAO_ENTREGA = TO_DATE('20/12/2026', 'DD/MM/YYYY'), MRODO_LOTACAO = 1, "
             "CHAVE_ACESSO_REFERENCIADO = :1 WHERE ID_CTE = 803",
             {chaveCTe(30)});
        // An UPDATE, not an INSERT: it relies on cte() having filed a document for 803, and turns
        // it into a paper note by clearing its access key.
        exec("UPDATE NORIX_FIS.CTE_DOCUMENTO SET MODELO = '1', SERIE = '2', NUMERO_DOCUMENTO = 8812, CHAVE_ACESSO_NFE = NULL, "
             "DATA_EMISSAO = TO_DATE('14/12/2026', 'DD/MM/YYYY'), VALOR_DOCUMENTO = 2300.5, VALOR_PRODUTOS = 2300.5, "
             "CFOP = 5101, RETIRADA_DIFERENTE = 1, RETIRADA_CNPJ = '33444555000166', RETIRADA_RAZAO_SOCIAL = 'Depósito Sul', "
             "RETIRADA_UF = 'SC' WHERE ID_CTE = 803");
        exec("INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, NUMERO_AVERBACAO, NOME_SEGURADORA, "
             "NUMERO_APOLICE, VALOR_CARGA_AVERBACAO) VALUES (1, 803, 4, 'AV-001', 'Seguradora Sul', 'AP-2026-01', 0)");
        exec("INSERT INTO NORIX_FIS.CTE_VALE_PEDAGIO (ID_CTE_VALE_PEDAGIO, ID_CTE, CNPJ_FORNECEDOR, NUMERO_COMPRA, CNPJ_PAGADOR) "
             "VALUES (1, 803, '11111111000111', 'VP-77', '12.345.678/0001-95')");
        // Ids 10 to 15 with plates FGH0I00 to FGH5I00. Only the second, FGH1I00, gets "00", and
        // six rows are two more than the layout's text takes.
        for (int v = 0; v < 6; ++v)
            veiculo(10 + v, 803, QStringLiteral("FGH%1I00").arg(v), v == 1 ? "00" : "03", 20000 + v);
        // Id 10 is plate FGH0I00. Its CPF is stored with punctuation and its RNTRC with four
        // digits, so that the text shows both being normalised.
        exec("UPDATE NORIX_FIS.CTE_VEICULO SET TIPO_PROPRIEDADE_VEICULO = 'T', PROPRIETARIO_TIPO = 'F', "
             "PROPRIETARIO_CPF_CNPJ = '987.654.321-00', PROPRIETARIO_RNTRC = '7788', PROPRIETARIO_NOME = 'José Souza', "
             "PROPRIETARIO_IE = 'ISENTO', PROPRIETARIO_UF = 'PR' WHERE ID_CTE_VEICULO = 10");
        motorista(2, 803, "Maria Lima", "987.654.321-00");
        session_->commit();
    }

    // The lines between the n-th `inclui` marker and its `salva`, markers left out.
    static QStringList bloco(const QStringList& l, const QString& inclui, const QString& salva, int n = 0)
    {
        qsizetype de = -1;
        for (int i = 0; i <= n; ++i)
            de = l.indexOf(inclui, de + 1);
        // No such block gives an empty list, so a caller's comparison fails with a message instead
        // of reading out of range.
        if (de < 0)
            return {};
        return l.mid(de + 1, l.indexOf(salva, de) - de - 1);
    }
};

// One golden text per layout: header, blocks in the layout's order, each field as its rule says.
TEST_F(CTeTags, EachLayoutAgainstItsGolden)
{
    for (const auto& [id, arquivo] : {std::pair{801, "cte_400.tx2"}, std::pair{802, "cte_300.tx2"}, std::pair{803, "cte_200.tx2"}}) {
        SCOPED_TRACE(arquivo);
        // Joined with CRLF and no line end after the last line; the comparison is byte by byte, so
        // the golden must be stored the same way, in UTF-8.
        const QByteArray texto = linhas(id).join("\r\n").toUtf8();
        // With this variable set, the run overwrites the goldens with the text under test. Such a
        // run proves nothing about the text: read the difference in the golden files before
        // keeping them.
        if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
            // Closed at the end of this block, so the text is flushed to disk before the
            // comparison below.
            QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texto);
        }
        EXPECT_EQ(texto, edoctest::golden(arquivo));
    }
}

TEST_F(CTeTags, VehiclesAndDriversByLayout)
{
    // 4.00: no veic or moto, three observations in order, plates first.
    const QStringList l400 = linhas(801);
    // Neither count can be negative, so a sum of 0 proves both are absent.
    EXPECT_EQ(l400.count("incluirveic") + l400.count("incluirmoto"), 0);
    ASSERT_EQ(l400.count("incluirObsCont"), 3);
    EXPECT_EQ(bloco(l400, "incluirObsCont", "salvarObsCont", 0), (QStringList{"xCampo_89=PLACA", "xTexto_90=BCD2E34"}));
    EXPECT_EQ(bloco(l400, "incluirObsCont", "salvarObsCont", 1), (QStringList{"xCampo_89=PLACA", "xTexto_90=ABC1D23"}));
    EXPECT_EQ(bloco(l400, "incluirObsCont", "salvarObsCont", 2), (QStringList{"xCampo_89=MOTORISTA", "xTexto_90=João da Silva"}));
    // The same CT-e on an older layout: two veic and one moto.
    exec("UPDATE NORIX_FIS.CTE SET VERSAO_MODAL = '2.00' WHERE ID_CTE = 801");
    // Only the layout version changed; the vehicles and the driver are the same rows, so every
    // difference from l400 is the layout's.
    const QStringList antiga = linhas(801);
    EXPECT_EQ(antiga.count("incluirveic"), 2);
    EXPECT_EQ(antiga.count("incluirmoto"), 1);
    EXPECT_EQ(antiga.count("incluirObsCont"), 0);
    EXPECT_EQ(bloco(antiga, "incluirmoto", "salvarmoto"), (QStringList{"xNome_354=João da Silva", "CPF_355=12345678909"}));
    // Six vehicles: the first four, trailers first; the third party's owner in its own fields.
    const QStringList l200 = linhas(803);
    ASSERT_EQ(l200.count("incluirveic"), 4);
    EXPECT_TRUE(bloco(l200, "incluirveic", "salvarveic", 0).contains("placa_334=FGH1I00"));
    const QStringList terceiro = bloco(l200, "incluirveic", "salvarveic", 1);
    // The owner's data as normalised: 987.654.321-00 loses its punctuation, and 7788 is filled
    // with zeros on the left to eight digits.
    EXPECT_TRUE(terceiro.contains("CPF_344=98765432100")) << terceiro.join("\n").toStdString();
    EXPECT_TRUE(terceiro.contains("RNTRC_346=00007788"));
    EXPECT_TRUE(terceiro.contains("IE_348=ISENTO"));
    EXPECT_TRUE(terceiro.contains("tpProp_350=2"));
    EXPECT_TRUE(terceiro.contains("renavam_333=001234567"));
    // Searched in the joined text because a plate stands inside a longer line; contains on the
    // list would match whole lines only and pass even with the plate present.
    EXPECT_FALSE(l200.join("\n").contains("FGH4I00"));
}

TEST_F(CTeTags, TakerIcmsAndEnvironmentRules)
{
    // The receiver takes the service: toma_36 = 2, none of the other taker's fields; its state
    // registration "ISENTO" makes it 2 in indIEToma.
    const QStringList l300 = linhas(802);
    EXPECT_TRUE(l300.contains("toma_36=2"));
    EXPECT_TRUE(l300.contains("indIEToma_1406=2"));
    // Anchored at the start of the line, so only these tags count and not a value that happens to
    // contain one of their names.
    EXPECT_TRUE(l300.filter(QRegularExpression("^(cnpj_39|cpf_40|IE_41|xNome_42|fone_44|uf_53|Email_601)=")).isEmpty());
    EXPECT_TRUE(l300.contains("pRedBC_614=33.33"));
    // Stored as 10.5: values go out with two decimals.
    EXPECT_TRUE(l300.contains("vICMSDeson_522=10.50"));
    EXPECT_TRUE(l300.contains("xNome_185=Armazém Central Ltda"));
    // Another taker: all its fields, and a non-contributor (9); CST 90 from another state.
    const QStringList l200 = linhas(803);
    EXPECT_TRUE(l200.contains("toma_38=4"));
    EXPECT_TRUE(l200.contains("cnpj_39=11222333000181"));
    EXPECT_TRUE(l200.contains("fone_44=1133334444"));
    EXPECT_TRUE(l200.filter("indIEToma_1406").isEmpty());   // older layouts have none
    // The same CST 90 has two possible tags; with the freight starting in SC it belongs in
    // cst_630, and cst_624 must then be absent.
    EXPECT_TRUE(l200.contains("cst_630=90"));
    EXPECT_TRUE(l200.filter("cst_624").isEmpty());
    EXPECT_TRUE(l200.filter("vICMSDeson").isEmpty());
    // Outside production: the environment's text in the older layouts, the sender's name in 4.00;
    // a shipper without CNPJ or CPF has no name at all.
    EXPECT_TRUE(l200.contains("xNome_202=CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    const QStringList l400 = linhas(801);
    EXPECT_TRUE(l400.contains("xNome_202=Metalúrgica Santa Rita Ltda"));
    EXPECT_TRUE(l400.contains("xNome_97=Metalúrgica Santa Rita Ltda"));
    EXPECT_TRUE(l400.filter("xNome_168").isEmpty());
    EXPECT_TRUE(l400.contains("CRT_1573=3"));
    // 4.00 carries the UTC offset and the older layout does not. Whole lines are compared, so an
    // offset in the older text would fail the next check.
    EXPECT_TRUE(l400.contains("dhEmi_13=2026-12-18T14:30:00-03:00"));
    EXPECT_TRUE(l200.contains("dhEmi_13=2026-12-18T14:30:00"));
    // Simples Nacional: no ICMS group, the flag only.
    exec("UPDATE NORIX_FIS.CTE SET ICMS_SIMPLES_NACIONAL = 1 WHERE ID_CTE = 801");
    const QStringList sn = linhas(801);
    EXPECT_TRUE(sn.contains("indSN_635=1"));
    // Covers the CST, the base and the rate by prefix, whatever number follows the name.
    EXPECT_TRUE(sn.filter(QRegularExpression("^(cst_|vBC_|pICMS_)")).isEmpty());
}

// hashCSRT = Base64(SHA-1(CSRT + key)), with its id, only once the company sends it; the code
// itself is in no line.
TEST_F(CTeTags, TechnicalResponsibleHash)
{
    // Before the parameters are set neither the id nor the hash may appear; the filter matches
    // both tag names.
    EXPECT_TRUE(linhas(801).filter("CSRT").isEmpty());
    const QString csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    exec("UPDATE NORIX_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1, ID_CSRT_RESP_TECNICO = 3, "
         "TOKEN_CSRT_RESP_TECNICO = :1 WHERE CODIGO_EMPRESA = 1",
         {csrt});
    const QStringList l = linhas(801);
    // Computed here apart from the code under test: the code first, then the key, and Base64 over
    // the 20 raw bytes of the digest (28 characters), not over its hexadecimal text.
    const QString esperado = QString::fromLatin1(
        QCryptographicHash::hash((csrt + chaveCTe(31)).toUtf8(), QCryptographicHash::Sha1).toBase64());
    EXPECT_TRUE(l.contains("idCSRT_475=3"));
    EXPECT_TRUE(l.contains("hashCSRT_476=" + esperado)) << l.filter("hashCSRT").join(",").toStdString();
    EXPECT_FALSE(l.join("\n").contains(csrt));
}

TEST_F(CTeTags, ChecksBeforeTheSend)
{
    // ajuste is a statement without a WHERE, which the loop adds; linha is what follows "ERRO TAG
    // CTe 90" in the expected error, and stays empty for a valid case.
    struct Caso {
        const char* nome;
        const char* versao;
        QString ajuste;
        bool valido;
        QString linha;
    };
    // The capacity cases bracket the limit: 123456 passes and 1234567 fails on 2.00, while 1234567
    // passes on 3.00 and 4.00.
    const std::vector<Caso> casos{
        {"capacidade de 7 dígitos", "2.00", "UPDATE NORIX_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567", false,
         ".O campo Capacidade (KG) do Veículo ABC1D23 ultrapassou 6 caracteres."},
        {"capacidade de 6 dígitos", "2.00", "UPDATE NORIX_FIS.CTE_VEICULO SET CAPACIDADE_KG = 123456", true, {}},
        {"capacidade em 3.00", "3.00", "UPDATE NORIX_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567", true, {}},
        {"capacidade em 4.00", "4.00", "UPDATE NORIX_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567", true, {}},
        {"UF da placa", "2.00", "UPDATE NORIX_FIS.CTE_VEICULO SET UF = 'PM'", false,
         ".O campo UF Placa do Veículo ABC1D23 está incorreto."},
        {"UF do proprietário", "2.00",
         "UPDATE NORIX_FIS.CTE_VEICULO SET TIPO_PROPRIEDADE_VEICULO = 'T', PROPRIETARIO_UF = 'XX'", false,
         ".O campo UF do Proprietário do Veículo ABC1D23 está incorreto."},
        {"redução 0.00", "3.00", "UPDATE NORIX_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0", false,
         ".O campo Alíquota Redução ICMS deverá ser preenchido."},
        {"base do CST 00", "4.00", "UPDATE NORIX_FIS.CTE SET ICMS_BASE_CALCULO = NULL", false,
         ".O campo Base de Cálculo ICMS deverá ser preenchido."},
        {"valor do CST 60", "3.00", "UPDATE NORIX_FIS.CTE SET ICMS_CST = '60', ICMS_VALOR = NULL", false,
         ".O campo Valor Imposto ICMS deverá ser preenchido."},
        {"sem veículo", "3.00", "DELETE FROM NORIX_FIS.CTE_VEICULO", true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case files CT-e 900 again under the same ids, so what the previous case left, its
        // adjustment included, has to go first.
        for (const char* t : {"CTE", "CTE_VEICULO", "CTE_SERVICO_COMPONENTE", "CTE_CARGA", "CTE_DOCUMENTO"})
            exec(QStringLiteral("DELETE FROM NORIX_FIS.%1 WHERE ID_CTE = 900").arg(QLatin1String(t)));
        cte(900, 90, c.versao);
        veiculo(90, 900, "ABC1D23", "03");
        // Limits the adjustment to CT-e 900. An ajuste with its own WHERE would break the
        // statement.
        exec(c.ajuste + " WHERE ID_CTE = 900");
        QStringList erros, avisos;
        edoc::TagsCTe tags;
        EXPECT_EQ(tags.validarTagsCTe("90", 900, [&](const QString& l) { erros << l; }, [&](const QString& l) { avisos << l; }),
                  c.valido);
        if (!c.valido) {
            // Stops here when there are too few lines, as erros[0] below would otherwise be read
            // from an empty list. A blank line comes first, then the messages.
            ASSERT_GE(erros.size(), 2);
            EXPECT_EQ(erros[0], QString());
            EXPECT_TRUE(erros.contains("ERRO TAG CTe 90" + c.linha)) << erros.join("\n").toStdString();
        } else {
            EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
        }
        // A CT-e without a vehicle only earns a notice: the validation still returns true and logs
        // no error.
        EXPECT_EQ(avisos, QString(c.nome) == u"sem veículo" ? QStringList{"ERRO CTE: 90. É necessário informar um veículo."}
                                                            : QStringList{});
    }
}

TEST(CTeLeitores, StateAbbreviations)
{
    // Case does not matter, and only a full two-letter text is refused: an empty or one-letter one
    // passes, so this check does not prove that a state was filled in.
    for (const auto& [uf, valida] : {std::pair{"sp", true}, {"SP", true}, {"FN", true}, {"PM", false}, {"", true}, {"S", true},
                                     {"RR", true}, {"XX", false}, {"PR", true}})
        EXPECT_EQ(edoc::UFValida(QString::fromUtf8(uf)), valida) << uf;
}

TEST(CTeLeitores, PausedService)
{
    // Needs both the code and the words, in any case: 108 with another text, or the words without
    // a code, give an empty string.
    EXPECT_EQ(edoc::servicoParalisado("108|Servico Paralisado Momentaneamente"), "SEFAZ: Serviço paralizado Momentaneamente");
    EXPECT_EQ(edoc::servicoParalisado("109|servico paralisado sem previsao"), "SEFAZ: Serviço paralizado sem Previsão");
    EXPECT_EQ(edoc::servicoParalisado("108|Lote recebido"), QString());
    EXPECT_EQ(edoc::servicoParalisado("PARALISADO"), QString());
}

TEST(CTeLeitores, StatusAnswer)
{
    // The bar between code and text becomes a space and the closing one is dropped: 107|Serviço em
    // Operação| reads as "107 Serviço em Operação". The section after NORMAL must not leak into
    // it.
    const QString resposta = "AMBIENTE=Homologação|\r\nMODOATUAL=%1|\r\nSCAN=107|Serviço SCAN em Operação|\r\n"
                             "NORMAL=107|Serviço em Operação|\r\n[Estatística]|Enviadas=0";
    struct Caso {
        const char* modo;
        int item;
    };
    // The mode is matched with its case: "Normal" is item 0, while "NORMAL" and the unlisted
    // "EPEC" give -1, no item.
    for (const Caso& c : {Caso{"Normal", 0}, {"FSDA", 1}, {"SVCRS", 2}, {"SVCSP", 3}, {"NORMAL", -1}, {"EPEC", -1}}) {
        SCOPED_TRACE(c.modo);
        const edoc::StatusCTe s = edoc::lerStatusServicoCTe(resposta.arg(c.modo));
        EXPECT_EQ(s.ambiente, "Homologação");
        EXPECT_EQ(s.scan, "107 Serviço SCAN em Operação");
        EXPECT_EQ(s.sefaz, "107 Serviço em Operação");
        EXPECT_EQ(edoc::itemModoCTe(s.modo), c.item);
    }
}

TEST(CTeLeitores, ResultColours)
{
    struct Caso {
        const char* situacao;
        const char* modo;
        ui::TColor cor;
    };
    // The mode matters for P, green under FS-DA and red under Normal. An empty or unknown
    // situation stays black, even under FS-DA.
    for (const Caso& c : {Caso{"A", "Normal", ui::clGreen}, {"C", "Normal", ui::clGreen}, {"P", "FS-DA", ui::clGreen},
                          {"P", "Normal", ui::clRed}, {"D", "Normal", ui::clRed}, {"G", "Normal", ui::clRed},
                          {"", "Normal", ui::clBlack}, {"X", "FS-DA", ui::clBlack}})
        EXPECT_EQ(edoc::corResultadoCTe(c.situacao, c.modo), c.cor) << c.situacao << " " << c.modo;
}

} // namespace
