// U_NORIX: whether a boleto may be printed (its bank account and collection species homologated,
// its electronic invoice transmitted), and the system's reversible text scrambler.
#include "globals/U_NORIX.h"
#include "globals/U_NORIX_Consulta.h"

#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/Settings.h"
#include "platform/ui/Application.h"

#include <QRandomGenerator>
#include <algorithm>

namespace U_NORIX {

using detail::NovaConsulta;

namespace {

const QString CaptionAdvertencia = QStringLiteral(".:: Advertência ::.");

// Works on its own copy of the list in two passes: the first finds the longest line, the second
// pads the others with blanks up to it. Lines of 10 and 14 characters both come back with 14; the
// width is the maximum, so no text is cut.
QStringList alinhadas(QStringList linhas)
{
    qsizetype largura = 0;
    for (const QString& linha : linhas)
        largura = std::max(largura, linha.size());
    for (QString& linha : linhas)
        linha = linha.leftJustified(largura);
    return linhas;
}

} // namespace

// Decides by whether the query finds a row for this pair of collection species and account
// sequence. conta takes no part in the search and appears only in the warning, so a caller that
// passes exibeMensagem as false gets the bare answer.
bool BoletoHomologado(const QString& conta, bool exibeMensagem, double especieCobranca,
                      double sequencialContaCorrente)
{
    auto query = NovaConsulta(alinhadas({QStringLiteral("select hb.versao_patch"),
                                         QStringLiteral("    ,  nvl(hb.homologado,0)homologado"),
                                         QStringLiteral("    ,  hb.chave_boleto"),
                                         QStringLiteral("  from norix_fin.homologacao_boleto hb"),
                                         QStringLiteral(" where hb.id_especie_cobranca       = :id_especie_cobranca"),
                                         QStringLiteral("   and hb.sequencial_conta_corrente = :sequencial_conta_corrente")}));
    query->ParamByName(QStringLiteral("id_especie_cobranca"))->SetAsFloat(especieCobranca);
    query->ParamByName(QStringLiteral("sequencial_conta_corrente"))->SetAsFloat(sequencialContaCorrente);
    query->Open();
    if (!query->IsEmpty())
        return true;
    if (exibeMensagem)
        ui::Application->MessageBox(
            QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta ") + conta
                + QStringLiteral(", espécie de cobrança ") + core::FormatFloat(QStringLiteral("00000"), especieCobranca)
                + QStringLiteral(" ")
                + QStringLiteral(" e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"),
            CaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

// Goes through three gates in order: the title must resolve to an account, that account and
// species must pass BoletoHomologado, and the linked electronic invoice, if there is one, must
// allow printing. The first gate that fails ends the check, so a title shows at most one warning.
bool PodeImprimirBoleto(double sequencialTituloReceber)
{
    // The account of a title: its correspondent account, else its own, else the bank's default.
    auto titulo = NovaConsulta(
        {QStringLiteral("select tr.*, cc.numero_conta || '-' || cc.digito conta"),
         QStringLiteral("  from (select tr.sequencial_titulo_receber, tr.id_especie_cobranca,"),
         QStringLiteral("               nvl(tr.seq_conta_correspondente,"),
         QStringLiteral("                   nvl(tr.sequencial_conta_corrente, bc.sequencial_conta_corrente)) sequencial_conta_corrente"),
         QStringLiteral("          from norix_fin.titulo_receber tr"),
         QStringLiteral("         inner join norix_fin.banco bc on (bc.codigo_banco = tr.codigo_banco)"),
         QStringLiteral("         where tr.sequencial_titulo_receber = :sequencial_titulo_receber) tr"),
         QStringLiteral(" inner join norix_fin.conta_corrente cc"),
         QStringLiteral("    on (cc.sequencial_conta_corrente = tr.sequencial_conta_corrente)")});
    titulo->ParamByName(QStringLiteral("sequencial_titulo_receber"))->SetAsFloat(sequencialTituloReceber);
    titulo->Open();
    // The inner joins drop a title whose bank or resolved account has no row; such a title is
    // refused here without a message.
    if (titulo->IsEmpty())
        return false;
    // Passing true leaves the warning to BoletoHomologado, so this refusal needs no second message
    // here.
    if (!BoletoHomologado(titulo->FieldByName(QStringLiteral("conta"))->AsString(), true,
                          titulo->FieldByName(QStringLiteral("id_especie_cobranca"))->AsFloat(),
                          titulo->FieldByName(QStringLiteral("sequencial_conta_corrente"))->AsFloat()))
        return false;

    // The joins run from the title through its related outgoing note to the electronic invoice. A
    // title with no such chain gives no row, and the empty result below counts as permission,
    // since there is no transmission to wait for.
    auto nota = NovaConsulta({QStringLiteral("SELECT nf.situacao,nf.forma_emissao"),
                              QStringLiteral("  FROM norix_fin.titulo_receber tr,"),
                              QStringLiteral("       norix_fin.relacionamento_titulo_receber rt,"),
                              QStringLiteral("       norix_mat.nota_saida ns,"),
                              QStringLiteral("       norix_nfe.nota_fiscal nf"),
                              QStringLiteral(" WHERE rt.sequencial_titulo_receber = tr.sequencial_titulo_receber"),
                              QStringLiteral("   AND ns.sequencial_nota_saida = rt.sequencial_nota_saida"),
                              QStringLiteral("   AND nf.id_nota_fiscal = ns.id_nota_fiscal"),
                              QStringLiteral("   AND tr.sequencial_titulo_receber = :sequencial_titulo_receber")});
    nota->ParamByName(QStringLiteral("sequencial_titulo_receber"))->SetAsFloat(sequencialTituloReceber);
    nota->Open();
    // Contingency emissions print before transmission; a normal emission only once authorised.
    if (nota->IsEmpty() || nota->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("A")
        || nota->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1)
        return true;
    ui::Application->MessageBox(QStringLiteral("ATENÇÃO: o boleto só poderá ser impresso após a transmissão da nota !"),
                                CaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

// Checks one title for each combination of species and account, the lowest numbered, because
// homologation depends on those two values alone. Titles 10, 11 and 12 with the same species and
// account lead to a single check of 10; title 13 on another account adds a second. A note without
// titles returns true.
bool PodeImprimirBoletosNota(double sequencialNotaSaida)
{
    // The same text serves the select list and the group by, which must agree. It also has to
    // follow the order of preference in PodeImprimirBoleto, or the groups would not match the
    // accounts checked there.
    const QString conta = QStringLiteral(
        "nvl(tr.seq_conta_correspondente, nvl(tr.sequencial_conta_corrente, bc.sequencial_conta_corrente))");
    auto titulos = NovaConsulta({QStringLiteral("/*PRG# 4405*/"),
                                 QStringLiteral("select min(tr.sequencial_titulo_receber) sequencial_titulo_receber,"),
                                 QStringLiteral("       tr.id_especie_cobranca,"),
                                 QStringLiteral("       ") + conta + QStringLiteral(" sequencial_conta_corrente"),
                                 QStringLiteral("  from norix_fin.titulo_receber tr,"),
                                 QStringLiteral("       norix_fin.relacionamento_titulo_receber rt,"),
                                 QStringLiteral("       norix_fin.banco bc"),
                                 QStringLiteral(" where rt.sequencial_titulo_receber = tr.sequencial_titulo_receber"),
                                 QStringLiteral("   and bc.codigo_banco = tr.codigo_banco"),
                                 QStringLiteral("   and rt.sequencial_nota_saida in (:sequencial_nota_saida)"),
                                 QStringLiteral(" group by tr.id_especie_cobranca, ") + conta});
    titulos->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetAsFloat(sequencialNotaSaida);
    titulos->Open();
    // Starts as true and can only turn false. In the loop the call stands to the left of &&, so it
    // runs even after a refusal; with the operands swapped, the first refusal would skip the
    // remaining checks and their warnings.
    bool todos = true;
    // Every group is checked, so the user sees every refusal at once.
    for (; !titulos->Eof(); titulos->Next())
        todos = PodeImprimirBoleto(titulos->FieldByName(QStringLiteral("sequencial_titulo_receber"))->AsFloat()) && todos;
    return todos;
}

namespace {

QString chaveDeCodificacao(const QString& prefixo)
{
    // Not in the program text: every installation that shares scrambled data sets the same value.
    const QString fixa = core::InstallationSetting(QStringLiteral("NORIX_CHAVE_CODIFICACAO"));
    // CodificaTexto indexes the key and takes a remainder by its length, so an empty key must stop
    // here even when a prefix was given.
    if (fixa.isEmpty())
        throw core::Exception(QStringLiteral("A chave de codificação (NORIX_CHAVE_CODIFICACAO) não está configurada."));
    return prefixo + fixa;
}

// Reads the digits from left to right, in either letter case: "1F" gives 1 * 16 + 15 = 31. A bad
// character adds -1 to valor, but ok is then false and the exception discards the sum. Empty input
// fails the same way.
int hexadecimal(const QString& par)
{
    bool ok = !par.isEmpty();
    int valor = 0;
    for (const QChar c : par) {
        const int digito = c.isDigit() ? c.digitValue()
                         : (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                             ? c.toUpper().unicode() - 'A' + 10
                             : -1;
        ok = ok && digito >= 0;
        valor = valor * 16 + digito;
    }
    if (!ok)
        throw core::EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(par));
    return valor;
}

} // namespace

// Mode "E" writes a random start value and then one value per character as pairs of hexadecimal
// digits, each value depending on the one before it; "D" undoes this. Decoding needs the same
// prefix and installation key. Characters with codes 1 to 254 come back unchanged; the remainder
// by 255 cannot tell 0 from 255. Any other mode returns an empty string before the key is looked
// up.
QString CodificaTexto(const QString& modo, const QString& texto, const QString& prefixo)
{
    if (modo != QLatin1String("E") && modo != QLatin1String("D"))
        return QString();
    const QString chave = chaveDeCodificacao(prefixo);
    qsizetype posicaoChave = 0;
    // Hands out the key's characters one by one and starts again after the last. The position
    // begins at zero in each call, which keeps encoding and decoding in step.
    const auto proximaChave = [&] {
        const int codigo = chave.at(posicaoChave).unicode();
        posicaoChave = (posicaoChave + 1) % chave.size();
        return codigo;
    };
    QString resultado;
    if (modo == QLatin1String("E")) {
        // The random start makes the same text encode differently from call to call. It is written
        // as the first pair because decoding cannot begin without it.
        int anterior = int(QRandomGenerator::global()->bounded(256));
        resultado = QString::asprintf("%02X", anterior);
        for (const QChar c : texto) {
            // With a previous value of 200, the character "A" (65) and a key character "K" (75):
            // 265 % 255 = 10, and 10 ^ 75 = 65, written as "41". The remainder stays within 0 to
            // 254, so a key character up to 255 keeps the result within two digits.
            anterior = ((anterior + c.unicode()) % 255) ^ proximaChave();
            resultado += QString::asprintf("%02X", anterior);
        }
        return resultado;
    }
    int anterior = hexadecimal(texto.left(2));
    qsizetype posicao = 2;
    // At least one pair is read: a text without any fails as a conversion error.
    do {
        const int codificado = hexadecimal(texto.mid(posicao, 2));
        const int d = codificado ^ proximaChave();
        // Undoes the sum and its remainder. Continuing the example, 65 ^ 75 gives d = 10; the
        // previous value 200 is not below 10, so the sum had wrapped and 10 - 200 + 255 = 65
        // restores "A".
        resultado += QChar(char16_t(anterior < d ? d - anterior : d - anterior + 255));
        // The chain continues from the encoded value, as in encoding, not from the decoded
        // character.
        anterior = codificado;
        posicao += 2;
    } while (posicao < texto.size());
    return resultado;
}

} // namespace U_NORIX
