// The conference copies of CT-e the authority has not authorised, through the manager window's
// preview button: the DACTE conference report of the CT-e in key list 5 and the one of manual
// CT-e, read back as the pages the preview shows and as the text of the PDF they print to.
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/support/Imagens.h"
#include "tests/support/Pdf.h"

namespace {

using edoctest::EDocWindow;

const QString kChave601 = QStringLiteral("41261212345678000195570010000006011000006011");
const QString kChave604 = QStringLiteral("41261212345678000195570010000006041000006044");
const QString kChaveNFe = QStringLiteral("41261298765432000110550010000123451000123450");

struct Relatorio {
    QString nome;
    std::vector<QStringList> paginas;
    bool botoesLigados = true;
    bool logo = false;
};

class DacteConferencia : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("UPDATE NORIX_FIS.EMPRESA SET ENDERECO = 'Av. Brasil', NUMERO = '1500', BAIRRO = 'Centro', CEP = '87013-000', "
             "INSCRICAO_ESTADUAL = '9012345678', TELEFONE = '(44) 3025-1000', LOGOTIPO = :1",
             {support::pngDeCor(QSize(120, 60), Qt::darkBlue)});
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) VALUES "
             "(100, 'Norix Demonstração Ltda', '12345678000195', 'PR')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) VALUES "
             "(500, 'Metalúrgica Santa Rita Ltda', '98765432000110', 'SP')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (71, 'FRETE PESO')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (72, 'PEDAGIO')");
        // 601 and 602 in typing, 603 typed on paper (manual), 604 authorised.
        cte(601, 601, "D", 0, kChave601);
        cte(602, 602, "D", 0, QString());
        cte(603, 603, "D", 1, QString());
        cte(604, 604, "A", 0, kChave604);
        exec("INSERT INTO NORIX_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, SERIE, NUMERO_DOCUMENTO, "
             "CHAVE_ACESSO_NFE) VALUES (1, 601, '55', '1', 12345, :1)",
             {kChaveNFe});
        exec("INSERT INTO NORIX_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, SERIE, NUMERO_DOCUMENTO) "
             "VALUES (2, 601, '01', '4', 4455)");
        exec("INSERT INTO NORIX_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
             "VALUES (1, 601, 71, 1000)");
        exec("INSERT INTO NORIX_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
             "VALUES (2, 601, 72, 250)");
        // 25 tons weighed in kilograms; the 40 units are no weight and stay out of the rate.
        exec("INSERT INTO NORIX_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, UNIDADE, QUANTIDADE) VALUES (1, 601, '01', 25000)");
        exec("INSERT INTO NORIX_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, UNIDADE, QUANTIDADE) VALUES (2, 601, '03', 40)");
        exec("INSERT INTO NORIX_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, PLACA, UF, RENAVAM, TIPO_RODADO) "
             "VALUES (1, 601, 'ABC1D23', 'PR', '00123456789', '03')");
        exec("INSERT INTO NORIX_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, PLACA, UF, RENAVAM, TIPO_RODADO) "
             "VALUES (2, 601, 'XYZ9K87', 'PR', '00987654321', '00')");
        session_->commit();
    }

    void cte(int id, int numero, const QString& situacao, int manual, const QString& chave)
    {
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, EMITENTE_CNPJ, CHAVE_ACESSO, DATA_EMISSAO, TOMADOR_PAPEL, "
             "REMETENTE_ID_ENTIDADE, REMETENTE_RAZAO_SOCIAL, DESTINATARIO_ID_ENTIDADE, DESTINATARIO_RAZAO_SOCIAL, CFOP, "
             "NATUREZA_OPERACAO, CIDADE_INI_XMUN, CIDADE_INI_UF, CIDADE_FIM_XMUN, CIDADE_FIM_UF, PRODUTO_PREDOMINANTE, "
             "VALOR_TOTAL_CARGA, VALOR_PRESTACAO_SERVICO_TOTAL, VALOR_PRESTACAO_SERV_RECEBER, ICMS_CST, ICMS_BASE_CALCULO, "
             "ICMS_ALIQUOTA, ICMS_VALOR, MRODO_RNTRC, OBSERVACOES_GERAIS) VALUES (:1, 1, '57', 'CTE', '1', :2, :3, 1, :4, "
             "'12345678000195', :5, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 3, 100, 'Norix Demonstração Ltda', 500, "
             "'Metalúrgica Santa Rita Ltda', 6353, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'MARINGÁ', 'PR', 'CAMPINAS', 'SP', "
             "'BOBINAS DE ACO', 187654.3, 1250, 1250, '00', 1250, 12, 150, '45678901', 'Carga paletizada')",
             {id, numero, situacao, manual, chave.isEmpty() ? QVariant() : QVariant(chave)});
    }

    // Opens the CT-e tab with every CT-e ticked, presses Preview, and keeps each conference
    // report the preview window shows (its pages, whether the window's buttons were off).
    std::vector<Relatorio> visualiza(const QString& pdfDoPrimeiro = {})
    {
        std::vector<Relatorio> vistos;
        TF_eDoc* janela = nullptr;
        user.onModal(QStringLiteral("TF_Preview"), [&](ui::TForm& f) {
            rpt::TReport* r = edoctest::relatorioDaPrevia(f);
            Relatorio v;
            v.nome = r->Name();
            for (const rpt::TPreparedPage& p : r->Pages()) {
                v.paginas.push_back(p.Texts());
                for (const rpt::TPageItem& item : p.items)
                    v.logo = v.logo || (item.kind == rpt::TPageItem::Image && item.image.size() == QSize(120, 60));
            }
            v.botoesLigados = janela->btnPreview->Enabled();
            if (vistos.empty() && !pdfDoPrimeiro.isEmpty()) {
                r->PrintToPdf(pdfDoPrimeiro);
                gui::savePicture(f, picturePath(QStringLiteral("edoc_dacte_conferencia.png")));
            }
            vistos.push_back(v);
            return ui::mrCancel;
        });
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            janela = &e;
            gui::click(*e.b_SelecionarTodos);
            gui::click(*e.btnPreview);
            EXPECT_TRUE(e.btnPreview->Enabled());   // on again after the last conference preview
        });
        return vistos;
    }
};

// The authorised CT-e comes from the manager; the two in typing print one a page on the DACTE
// conference report, the manual one on its own report after it.
TEST_F(DacteConferencia, PreviewShowsTheConferenceCopiesFromTheDatabase)
{
    peer.setPdf(kChave604, support::pdfComTexto(QStringLiteral("DACTE 604")));
    user.expectOpenDocumentContaining(QStringLiteral("Dactes"));
    const QString pdf = picturePath(QStringLiteral("edoc_dacte_conferencia.pdf"));
    const std::vector<Relatorio> vistos = visualiza(pdf);
    user.verify();

    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].nome, QStringLiteral("DacteConferencia"));
    EXPECT_EQ(vistos[1].nome, QStringLiteral("ppRCT"));
    for (const Relatorio& r : vistos) {
        EXPECT_FALSE(r.botoesLigados) << r.nome.toStdString();
        EXPECT_TRUE(r.logo) << r.nome.toStdString();
    }
    EXPECT_EQ(rows("SELECT CHAVE, NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE IN (5, 25) ORDER BY CHAVE, NUMERO"),
              (QList<QVariantList>{{5, 601}, {5, 602}, {25, 603}}));

    // One CT-e a page, each page counted by its header; the manual CT-e alone on its report.
    ASSERT_EQ(vistos[0].paginas.size(), 2u);
    const QStringList& p601 = vistos[0].paginas[0];
    const QStringList& p602 = vistos[0].paginas[1];
    EXPECT_TRUE(p601.contains("601") && !p601.contains("602"));
    EXPECT_TRUE(p602.contains("602") && !p602.contains("601"));
    EXPECT_TRUE(p601.contains("1/1"));
    EXPECT_TRUE(p602.contains("1/2"));
    ASSERT_EQ(vistos[1].paginas.size(), 1u);
    EXPECT_TRUE(vistos[1].paginas[0].contains("603"));
    EXPECT_TRUE(vistos[1].paginas[0].contains("RCT"));
    EXPECT_TRUE(vistos[1].paginas[0].contains("1/1"));

    // What the first page shows, as the database holds it.
    for (const char* esperado :
         {"DACTE", "Documento para Conferência", "Norix Demonstração Ltda", "Av. Brasil, 1500 - Centro", "12.345.678/0001-95",
          "6353 - PRESTACAO DE SERVICO DE TRANSPORTE", "MARINGÁ - PR", "CAMPINAS - SP", "Metalúrgica Santa Rita Ltda",
          "98765432000110", "BOBINAS DE ACO", "187.654,30",
          // components, and the rate: 1000 / 25 t + 250 / 25 t
          "FRETE PESO", "1.000,00", "PEDAGIO", "250,00", "TARIFA", "50,00",
          // ICMS
          "1.250,00", "12,00", "150,00",
          // the NF-e by its key and the number inside it; the paper note by series, number and issuer
          "NFe", "CHAVE: 41261298765432000110550010000123451000123450 NF 000012345", "NF", "4/4455",
          "CPF/CNPJ: 12345678000195",
          // vehicles: a tractor unit and a trailer
          "Tração", "Cavalo Mecânico", "ABC1D23", "Reboque", "Não aplicável", "XYZ9K87", "45678901", "Carga paletizada"})
        EXPECT_TRUE(p601.contains(QString::fromUtf8(esperado))) << esperado;
    // A document with a key shows no description; one without shows no key.
    EXPECT_FALSE(p601.contains("1/12345"));
    EXPECT_EQ(p601.filter(QStringLiteral("CHAVE:")).size(), 1);
    // A CT-e without weighed cargo has a rate line without a value.
    EXPECT_TRUE(p602.contains("TARIFA"));

    // The same values reach the PDF the report prints to.
    const QString texto = support::textoDoPdf(pdf);
    for (const char* esperado :
         {"Metalúrgica Santa Rita Ltda", "TARIFA", "50,00", "CHAVE: 41261298765432000110550010000123451000123450"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

// The rate per ton for the ways cargo is weighed: kilograms count in thousands, tons as they are,
// a zero quantity and cargo in other units give no rate instead of failing the report.
TEST_F(DacteConferencia, RateFollowsTheWeighedCargo)
{
    struct Caso {
        QList<std::pair<QString, double>> carga;
        QString tarifa;   // the text beside "TARIFA"; empty: none
    } casos[] = {
        {{{"01", 25000}}, "50,00"},
        {{{"02", 10}}, "125,00"},
        {{{"01", 5000}, {"02", 20}}, "312,50"},   // 1250 / 5 t + 1250 / 20 t
        {{{"01", 0}}, ""},
        {{{"03", 40}}, ""},
    };
    exec("DELETE FROM NORIX_FIS.CTE WHERE ID_CTE <> 601");
    session_->commit();
    for (const Caso& c : casos) {
        exec("DELETE FROM NORIX_FIS.CTE_CARGA");
        int id = 0;
        for (const auto& [unidade, quantidade] : c.carga)
            exec("INSERT INTO NORIX_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, UNIDADE, QUANTIDADE) VALUES (:1, 601, :2, :3)",
                 {++id, unidade, quantidade});
        session_->commit();
        const std::vector<Relatorio> vistos = visualiza();
        ASSERT_EQ(vistos.size(), 1u);
        const QStringList& textos = vistos[0].paginas.at(0);
        const qsizetype i = textos.indexOf(QStringLiteral("TARIFA"));
        ASSERT_GE(i, 0);
        // The value is the text right after the name on the table's line, unless the line has none.
        const QString depois = textos.value(i + 1);
        if (c.tarifa.isEmpty())
            EXPECT_FALSE(depois.contains(u',')) << depois.toStdString();
        else
            EXPECT_EQ(depois, c.tarifa);
    }
}

} // namespace
