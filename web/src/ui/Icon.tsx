/** A decorative monochrome icon of the icon set, drawn in the current text colour. */
export function Icon({ cle, taille = 20 }: { cle: string; taille?: number }) {
  const url = `url("icones/${cle}.svg")`;
  return (
    <span
      className="icone"
      aria-hidden="true"
      style={{ width: taille, height: taille, WebkitMaskImage: url, maskImage: url }}
    />
  );
}
