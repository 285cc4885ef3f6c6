// Placeholder so that the application library has a source until the workflow exists.
namespace tidewell_workflow_anchor {}
