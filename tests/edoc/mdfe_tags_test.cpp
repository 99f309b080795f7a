// The MDF-e tag text (TX2) built from the manifest's tables: the batch of three manifests the
// manager receives against a golden text, the fields each technical note switches, and the rules
// of the parts (documents per unloading city, the contracting party, the vehicles' owners, the
// money and quantity formats).
#include "tests/edoc/Golden.h"
#include "edoc/mdfe/GerenciadorMDFe.h"
#include "tests/edoc/mdfe_fixture.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

using mdfetest::chaveMDFe;
using mdfetest::MDFeWindow;

// The moment of issue carries the workstation's offset; the golden text holds Brasília's.
QByteArray comFusoDeBrasilia(QString texto)
{
    const int minutos = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QString fuso = QString::asprintf("%c%02d:%02d", minutos < 0 ? '-' : '+', qAbs(minutos) / 60, qAbs(minutos) % 60);
    texto.replace(QStringLiteral("T14:30:00") + fuso, QStringLiteral("T14:30:00-03:00"));
    return texto.toUtf8();
}

class MDFeTags : public MDFeWindow {
protected:
    // The tag lines of one manifest, built as the send builds them with the notes given.
    QStringList linhas(int id, const edoc::NotasTecnicasMDFe& notas = {})
    {
        edoc::TagsMDFe tags;
        TMDFe m;
        m.id_mdfe = id;
        tags.gerarTagsMDFe(m, 77, notas);
        return m.MDFe;
    }

    // The lines between the first `inclui` marker and its `salva`, markers left out.
    static QStringList parte(const QStringList& l, const QString& inclui, const QString& salva, int ocorrencia = 0)
    {
        qsizetype de = -1;
        for (int i = 0; i <= ocorrencia; ++i)
            de = l.indexOf(inclui, de + 1);
        if (de < 0)
            return {};
        const qsizetype ate = l.indexOf(salva, de);
        return l.mid(de + 1, ate - de - 1);
    }
};

// What the manager receives for three manifests: one batch, "Formato=tx2" first, each manifest
// whole and in the selection's order, all with the same batch number, the parts in the layout's
// order. The notes are in force.
TEST_F(MDFeTags, BatchOfThreeAgainstGolden)
{
    notasTecnicas(true);
    listaMDFe({701, 702, 703});
    abreMDFe([](TF_eDoc& e) {
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnEnvia);
    });
    const QStringList arquivos = peer.arquivosRecebidos();
    ASSERT_EQ(arquivos.size(), 1);
    const QByteArray texto = comFusoDeBrasilia(arquivos.first());
    if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
        QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/mdfe_lote.tx2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    EXPECT_EQ(texto, edoctest::golden(QStringLiteral("mdfe_lote.tx2")));
    const QStringList l = arquivos.first().split("\r\n");
    EXPECT_EQ(l.count("incluirenviMDFe"), 3);
    EXPECT_EQ(l.count("idLote=1"), 3);
    EXPECT_EQ(l.filter(QRegularExpression("^idLote=")).size(), 3);
    // The stored text of each is its own, without the batch's first line.
    const QString tx2 = mdfeRow(702, "ARQUIVO_TX2").value(0).toString();
    EXPECT_TRUE(tx2.startsWith("incluirenviMDFe\r\nidLote=1\r\nversao=3.00\r\n")) << tx2.toStdString();
    EXPECT_TRUE(tx2.contains("id_3=MDFe" + chaveMDFe(42)));
    EXPECT_FALSE(tx2.contains(chaveMDFe(41)));
}

// Each technical note switches its own fields on; off, the older layout's fields stand alone.
TEST_F(MDFeTags, TechnicalNoteSwitches)
{
    struct Caso {
        int mdfe;
        const char* linha;
        bool ligada[4];   // with no note, 2021.001, 2021.002, 2022.001
    };
    const Caso casos[] = {
        {702, "tpValePed_rodo_212=01", {false, true, false, false}},
        {702, "CATEGCOMBVEIC_RODO_213=07", {false, true, false, false}},
        {701, "indAltoDesemp_214=1", {false, true, false, false}},
        {703, "PIX_215=joao@pix.com.br", {false, true, false, false}},
        {703, "codBanco_191=341", {true, false, true, true}},       // PIX takes the bank's place
        {703, "codAgencia_192=0001", {true, false, true, true}},
        {701, "codBanco_191=001", {true, true, true, true}},        // no PIX: the bank stays
        {701, "codAgencia_192=12345", {true, true, true, true}},
        {701, "vAdiant_216=1000.00", {false, false, true, false}},
        {703, "vAdiant_216=100.00", {false, false, false, false}},  // paid in cash: no advance
        {701, "indAntecipaAdiant_217=1", {false, false, false, true}},
        {701, "tpAntecip_218=0", {false, false, false, true}},
        {703, "NroContrato_219=CT-2026/9", {false, false, false, true}},
        {703, "vContratoGlobal_220=15000.00", {false, false, false, true}},
    };
    for (int nota = 0; nota < 4; ++nota) {
        edoc::NotasTecnicasMDFe notas;
        notas.NT_2021_001 = nota == 1;
        notas.NT_2021_002 = nota == 2;
        notas.NT_2022_001 = nota == 3;
        QHash<int, QStringList> texto;
        for (int id : {701, 702, 703})
            texto[id] = linhas(id, notas);
        for (const Caso& c : casos)
            EXPECT_EQ(texto[c.mdfe].contains(QString::fromUtf8(c.linha)), c.ligada[nota])
                << c.linha << " with note " << nota;
    }
}

// The rules of the parts, on manifest 701 (CIOT, trailers, a third party's truck) and 702 (toll
// voucher).
TEST_F(MDFeTags, PartsFollowTheManifest)
{
    const QStringList l701 = linhas(701);
    const QStringList l702 = linhas(702);
    const QStringList l703 = linhas(703);

    // Unloading cities in code order; each holds only the kinds of document it has.
    EXPECT_EQ(parte(l701, "incluirinfMunDescarga", "salvarinfMunDescarga", 0),
              (QStringList{"cMunDescarga_46=3550308", "xMunDescarga_47=SÃO PAULO", "incluirinfNF", "CNPJ_61=12345678000190",
                           "UF_62=SP", "nNF_63=8812", "serie_64=2", "dEmi_65=2026-12-14", "vNF_66=2300.50",
                           "PIN_67=123456789", "salvarinfNF"}));
    EXPECT_EQ(parte(l701, "incluirinfMunDescarga", "salvarinfMunDescarga", 1),
              (QStringList{"cMunDescarga_46=4115200", "xMunDescarga_47=MARINGÁ", "incluirinfCTe",
                           "chCTe_49=41261212345678000195570010000000311000000319", "salvarinfCTe", "incluirinfNFe",
                           "chNFe_58=" + edoctest::kChave, "salvarinfNFe", "incluirinfNFe",
                           "chNFe_58=" + mdfetest::kChaveNFeContingencia,
                           "SegCodBarra_59=415123456780001950000000015007512150", "salvarinfNFe"}));
    EXPECT_EQ(l701.count("incluirinfMunCarrega"), 1);   // one city loaded twice is one city
    EXPECT_EQ(parte(l701, "incluirinfPercurso", "salvarinfPercurso", 0), QStringList{"UFPer_24=PR"});

    // A CIOT (only the complete one) or a toll voucher leaves the contracting party out.
    EXPECT_EQ(l701.count("INCLUIRINFCIOT"), 1);
    EXPECT_EQ(parte(l701, "INCLUIRINFCIOT", "SALVARINFCIOT"),
              (QStringList{"CIOT_rodo_3=000123456789", "CNPJ_rodo_161=98765432000110"}));
    EXPECT_FALSE(l701.contains("INCLUIRINFCONTRATANTE"));
    EXPECT_FALSE(l702.contains("INCLUIRINFCONTRATANTE"));
    EXPECT_EQ(parte(l703, "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE"),
              (QStringList{"CPF_rodo_172=12345678909", "xNome_210=João da Silva"}));

    // The truck's owner only when another owns it; trailers 2 and 4 (3 has no code), each by its own.
    const QStringList rodo701 = parte(l701, "incluirRodo", "salvarRodo");
    EXPECT_TRUE(rodo701.contains("CNPJ_rodo_29=98765432000110"));
    EXPECT_TRUE(rodo701.contains("RNTRC_rodo_11=00004455"));
    EXPECT_TRUE(rodo701.contains("tpProp_33=2"));
    EXPECT_FALSE(rodo701.filter("CPF_rodo_28").size());
    const QStringList rodo702 = parte(l702, "incluirRodo", "salvarRodo");
    EXPECT_EQ(rodo702, (QStringList{"RNTRC_rodo_2=01234567", "cInt_rodo_5=T1", "placa_rodo_6=ABC1D23", "tara_rodo_7=9500",
                                    "capKG_rodo_8=18000", "capM3_rodo_9=60", "tpRod_rodo_34=03", "tpCar_rodo_35=02",
                                    "UF_rodo_36=PR"}));
    EXPECT_EQ(l701.count("incluirveicReboque"), 2);
    EXPECT_EQ(parte(l701, "incluirveicReboque", "salvarveicReboque", 0),
              (QStringList{"cInt_rodo_16=R1", "placa_rodo_17=BCD2E34", "tara_rodo_18=7000", "capKG_rodo_19=30000",
                           "capM3_rodo_20=90", "CPF_rodo_37=12345678909", "RNTRC_rodo_22=00007788",
                           "xNome_rodo_39=João da Silva", "IE_rodo_40=ISENTO", "UF_rodo_41=PR", "tpProp_42=2",
                           "tpCar_rodo_43=02", "UF_rodo_44=PR"}));
    EXPECT_EQ(parte(l701, "incluirveicReboque", "salvarveicReboque", 1),
              (QStringList{"cInt_rodo_16=R3", "placa_rodo_17=CDE3F45", "tara_rodo_18=6500", "capKG_rodo_19=28000",
                           "capM3_rodo_20=80", "tpCar_rodo_43=03", "UF_rodo_44=SC"}));

    // Insurance with its endorsements (a blank one left out), the old responsible code mapped.
    EXPECT_EQ(parte(l701, "incluirseg", "salvarseg"),
              (QStringList{"respSeg_153=1", "CNPJ_154=12345678000195", "xSeg_156=Seguradora Sul", "CNPJ_157=33444555000166",
                           "nApol_158=AP-2026-01", "INCLUIRNAVER", "nAver_159=AV-001", "SALVARNAVER"}));
    // Components of a known kind; instalments by due date, numbered.
    EXPECT_EQ(l701.count("incluirComp"), 1);
    EXPECT_EQ(parte(l701, "incluirComp", "salvarComp"),
              (QStringList{"tpComp_194=01", "vComp_195=250.40", "xComp_196=Pedágio da rota"}));
    EXPECT_EQ(parte(l701, "incluirinfPrazo", "salvarinfPrazo", 0),
              (QStringList{"nParcela_197=001", "dVenc_198=2027-01-15", "vParcela_199=1750.00"}));
    EXPECT_EQ(parte(l701, "incluirinfPrazo", "salvarinfPrazo", 1),
              (QStringList{"nParcela_197=002", "dVenc_198=2027-02-15", "vParcela_199=1750.00"}));
    EXPECT_FALSE(l703.contains("incluirinfPrazo"));   // paid in cash

    // Money and quantities: the cargo's value with two places, its weight plus 0.0001 with four,
    // the counts of documents only when there are some.
    for (const char* esperado : {"vCarga_73=43210.50", "qCarga_75=12500.5001", "qCTe_69=1", "qNFe_71=2", "qNF_72=1",
                                 "vContrato_189=4500.00", "CNPJ_187=98765432000110", "cMDF_11=00000701", "mod_8=58",
                                 "tpTransp_20=1", "NCM_203=73181600", "CEP_37=87013000", "XCONTATO_180=Suporte Norix"})
        EXPECT_TRUE(l701.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(l701.filter("qCT_70").size());
    EXPECT_TRUE(l702.contains("vValePed_rodo_71=89.90"));
    EXPECT_TRUE(l703.contains("vContrato_189=0.00"));
    EXPECT_TRUE(l703.contains("CPF_186=12345678909"));

    // The technical responsible's CSRT id and hash (Base64 of the SHA-1 of the token and the key)
    // only when the company sends them.
    EXPECT_FALSE(l701.filter("CSRT").size());
    exec("UPDATE NORIX_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1, ID_CSRT_RESP_TECNICO = 3, "
         "TOKEN_CSRT_RESP_TECNICO = 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO' WHERE CODIGO_EMPRESA = 1");
    session_->commit();
    const QStringList comHash = linhas(701);
    EXPECT_TRUE(comHash.contains("idCSRT_183=3"));
    EXPECT_TRUE(comHash.contains(
        "hashCSRT_184="
        + QString::fromLatin1(QCryptographicHash::hash(("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + chaveMDFe(41)).toUtf8(),
                                                       QCryptographicHash::Sha1)
                                  .toBase64())));
}

// A manifest without its key stops the text; nothing of it is kept.
TEST_F(MDFeTags, WithoutKeyNothingIsBuilt)
{
    exec("UPDATE NORIX_FIS.MDFE SET CHAVE_ACESSO = NULL WHERE ID_MDFE = 702");
    session_->commit();
    edoc::TagsMDFe tags;
    TMDFe m;
    m.id_mdfe = 702;
    m.MDFe << "resto";
    try {
        tags.gerarTagsMDFe(m, 1, {});
        FAIL() << "built without a key";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
    EXPECT_TRUE(m.MDFe.isEmpty());
}

} // namespace
