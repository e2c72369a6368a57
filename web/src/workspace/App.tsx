// Until the shell lands, the page only shows the shell's loading state.
export function App() {
  return (
    <div className="chargement" data-testid="chargement" role="status">
      Chargement de VELDRA Ondivo...
    </div>
  );
}
