#pragma once
// The boleto model: a title (TgbTitulo) with its beneficiary, payer, guarantor, addresses, bank
// accounts and bank reference, the CNAB file (TgbCobranca) with its titles, and the contract by
// which both find the class of a bank by its code and call its operations by name.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "boletos/gbRotinas.h"
#include "core/TComponent.h"
#include "core/TStringList.h"

namespace boletos {

enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
enum TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
    edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
    edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
    edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
    edWarrant
};

enum TTipoOcorrencia {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias, toRetornoRegistroConfirmado, toRetornoRegistroRecusado,
    toRetornoComandoRecusado, toRetornoLiquidado, toRetornoLiquidadoEmCartorio,
    toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro,
    toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado, toRetornoBaixadoPorDevolucao,
    toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto, toRetornoRecebimentoInstrucaoBaixar,
    toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa,
    toRetornoRecebimentoInstrucaoProtestar, toRetornoProtestado,
    toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio,
    toRetornoRecebimentoInstrucaoDispensarJuros, toRetornoJurosDispensados,
    toRetornoManutencaoTituloVencido, toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
    toRetornoTipoCobrancaAlterado, toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto,
    toRetornoDebitoCustasAntecipadas, toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital,
    toRetornoProtestoOuSustacaoEstornado, toRetornoDebitoTarifas, toRetornoAcertoDepositaria,
    toRetornoOutrasOcorrencias
};

class TgbBanco {
public:
    const QString& Codigo() const { return codigo_; }
    // Three wide, zeros on the left; "000" clears the code.
    void SetCodigo(const QString& codigo);
    QString Digito() const;   // modulo 11 (base 9) of the code; empty without code
    QString Nome() const;     // from the bank's class
    void Assign(const TgbBanco& source) { SetCodigo(source.codigo_); }
private:
    QString codigo_;
};

class TgbEndereco {
public:
    QString Rua, Numero, Complemento, Bairro, Cidade, Estado, CEP, EMail;
    void Assign(const TgbEndereco& source) { *this = source; }
    bool Vazio() const;
};

class TgbContaBancaria {
public:
    TgbBanco Banco;
    QString CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    QString BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
    QString NumeroContaCorrespondente, DigitoContaCorrespondente;
    QString CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    QString BoletoResponsabilidade;
    // Correspondent-bank texts, CIP and the printing choices stay as they are in the target.
    void Assign(const TgbContaBancaria& source);
};

class TgbPessoa {
public:
    virtual ~TgbPessoa() = default;
    TTipoInscricao TipoInscricao = tiPessoaFisica;
    QString NumeroCPFCGC, Nome, EnderecoCedente, RazaoSocial;
    TgbEndereco Endereco;
    TgbContaBancaria ContaBancaria;
    void Assign(const TgbPessoa& source);
};

class TgbCedente : public TgbPessoa {
public:
    QString CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente;
    QString LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;
    void Assign(const TgbCedente& source);
};

class TgbTitulo : public core::TComponent {
    NORIX_CLASS(TgbTitulo, core::TComponent)
public:
    explicit TgbTitulo(core::TComponent* owner = nullptr);

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    QString OcorrenciaOriginal, MotivoRejeicaoComando;
    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    TgbCedente Cedente;
    TgbPessoa Sacado;
    TgbPessoa SacadoAvalista;
    QString SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    core::TDateTime DataProcessamento, DataDocumento, DataVencimento, DataOcorrencia, DataCredito,
        DataAbatimento, DataDesconto, DataMoraJuros, DataProtesto, DataBaixa;
    Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros,
        ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos;
    core::TStringList Instrucoes;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    Currency DescontoAbatimento, ValorCobrado;
    QString Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    QString DataJuliana;
    QString ChaveASBACE;
    int GeraObsevacaoPadraoVariaveis = 0;

    void Assign(const TgbTitulo& source);

    // The barcode of the title; sets ChaveASBACE.
    TgbCobCodBar CodigoBarra();
    QString CalcularDigitoNossoNumero() const;
    QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

    // Preview, print and PDF of the layout the bank and registration choose. The PDF goes into
    // `pasta`, the temporary folder when none is given.
    void Visualizar();
    void Imprimir();
    QString GerarPDF(const QString& Operacao, const QString& OrigemGeracao, core::TStringList& MensagemInstrucao,
                     const QString& pasta = QString());
    QImage ImagemBoleto();
    QImage ImagemFichaCompensacao();
};

// An owning list of titles: Add stores a copy, Insert and SetItem take the given title over.
class TgbTituloList {
public:
    // While set, Add hands each title to it instead of keeping a copy: a long return file's
    // titles go on one at a time rather than all at once.
    std::function<void(const TgbTitulo&)> Entregar;
    TgbTituloList() = default;
    TgbTituloList(const TgbTituloList&) = delete;
    TgbTituloList& operator=(const TgbTituloList&) = delete;
    int Count() const { return int(items_.size()); }
    int Add(const TgbTitulo& titulo);
    void Insert(int index, TgbTitulo* titulo);
    void SetItem(int index, TgbTitulo* titulo);
    int Remove(TgbTitulo* titulo);
    int IndexOf(const TgbTitulo* titulo) const;
    int FindInstanceOf(const core::ClassInfo* classe, bool exato, int inicio) const;
    TgbTitulo& GetItem(int index) const;
    TgbTitulo& operator[](int index) const { return GetItem(index); }
    void Clear() { items_.clear(); }
private:
    std::vector<std::unique_ptr<TgbTitulo>> items_;
};

// The lines of a CNAB file as a bank's reader takes them: a list at hand, or the file read as
// the reader goes, holding its first two lines, its last one and the few just read, so that a
// return file of any length is read in the memory of a few lines. A reader goes forward: a line
// further back than those held raises. A line longer than the longest record is never taken in
// whole: a reader that comes to it is refused, naming it.
class LinhasCnab {
public:
    static constexpr qsizetype MaiorRegistro = 400;   // characters, without the line end
    LinhasCnab() = default;                  // no lines
    LinhasCnab(const QStringList& linhas);   // NOLINT: a list is lines at hand
    // The lines of the file at `caminho`, as LinhasDoArquivo splits them; raises when it cannot
    // be read.
    static LinhasCnab DoArquivo(const QString& caminho);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const QString& operator[](qsizetype i) const;
    const QString& at(qsizetype i) const { return (*this)[i]; }
    QString value(qsizetype i) const { return i >= 0 && i < size() ? (*this)[i] : QString(); }
    const QString& first() const { return (*this)[0]; }
    const QString& last() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        const QString& operator*() const { return (*linhas_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
        const LinhasCnab* linhas_;
        qsizetype i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const QStringList* lista_ = nullptr;
    struct Arquivo;
    std::shared_ptr<Arquivo> arquivo_;
};

// Where a remittance writer puts its lines: a list, or straight on as they are made.
class LinhasRemessa {
public:
    LinhasRemessa(QStringList& linhas) : lista_(&linhas) {}   // NOLINT: lines kept in a list
    explicit LinhasRemessa(std::function<void(const QString&)> escreve) : escreve_(std::move(escreve)) {}
    LinhasRemessa& operator<<(const QString& linha);
    qsizetype size() const { return lista_ ? lista_->size() : escritas_; }
    void clear();
    void reserve(qsizetype n)
    {
        if (lista_)
            lista_->reserve(n);
    }

private:
    QStringList* lista_ = nullptr;
    std::function<void(const QString&)> escreve_;
    qsizetype escritas_ = 0;
};

class TgbCobranca : public core::TComponent {
    NORIX_CLASS(TgbCobranca, core::TComponent)
public:
    explicit TgbCobranca(core::TComponent* owner = nullptr);
    QString NomeArquivo;
    int NumeroArquivo = 0;
    core::TDateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TgbTituloList Titulos;
    // Notes of a reader about records it stepped past (an unknown CNAB 240 segment, ...).
    QStringList Avisos;

    // Writes NomeArquivo whole or not at all: a remittance that fails leaves any earlier file
    // as it was.
    bool GerarRemessa();
    // Reads NomeArquivo; false for a file of two lines or fewer (none of them longer than a
    // record), or when the bank's reader could not read it.
    bool LerRetorno();
    // The same for lines already in memory.
    bool LerRetorno(const LinhasCnab& linhas);

    // The titles a remittance is written from: Titulos, unless this is set, which gives them
    // one at a time (nullptr after the last) so that they need not all be held at once; each
    // stays the giver's, and valid until the next is asked for.
    std::function<const TgbTitulo*()> ProximoTitulo;
    // The remittance's title `i`, nullptr past the last; from ProximoTitulo, titles are taken in
    // order (the one taken last may be asked for again).
    const TgbTitulo* TituloRemessa(int i);
    const TgbTitulo& PrimeiroTituloRemessa();   // raises as an empty list does

    QStringList Relatorio() const { return GerarRelatorio(); }
    QStringList GerarRelatorio() const;

private:
    const TgbTitulo* tituloAtual_ = nullptr;
    int indiceAtual_ = -1;
};

// The operations of one bank class; an empty function is an operation the class lacks.
struct TgbClasseBanco {
    QString Nome;   // "TgbBanco" + the three-digit code
    std::function<QString()> GetNomeBanco;
    std::function<int(core::TDateTime)> DataJuliano;
    // The 25 characters of the free field, built in place: a title's barcode makes no text for it.
    std::function<TextoCurto(const TgbTitulo&)> GetCampoLivreCodigoBarra;
    std::function<QString(const TgbTitulo&)> CalcularDigitoNossoNumero;
    std::function<void(const TgbTitulo&, QString& agenciaCodigoCedente, QString& nossoNumero,
                       QString& carteira, QString& especieDocumento, QString& usoBanco)> FormatarBoleto;
    std::function<bool(TgbCobranca&, LinhasRemessa)> GerarRemessa;
    std::function<bool(TgbCobranca&, const LinhasCnab&)> LerRetorno;
};

// The registered class of that name ("TgbBanco237"); nullptr when none is.
const TgbClasseBanco* ClasseBanco(const QString& nomeClasse);
// The 28 codes that have a class, in the order they register.
const QStringList& CodigosBancos();
// The class that serves a title of bank `codigo` (three wide): 229 collects through 237.
const TgbClasseBanco* ClasseDoCodigo(const QString& codigo);
QString CodigoAtendido(const QString& codigo);

// The lines of a file as the platform's string list loads them (CR LF, LF; no empty last line).
QStringList LinhasDoArquivo(const QByteArray& dados);

// Texts of the bank classes.
QString TextoOcorrencia(TTipoOcorrencia tipo);

} // namespace boletos
