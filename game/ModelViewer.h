// ModelViewer: korvane's model viewer, made by Game::Init instead of the menus when the command line is
// "-viewer <model> <animations...>" or when "Viewer.ini" is present and there is no argument. It shows one
// model through a model instance on a grid, with a status line, seen through the game's fly camera or,
// from "Viewer.ini" with a [ChaseCam] category, through a chase camera that follows one of its nodes.
//
// The viewer is a child of the game object, after the fly camera; the chase camera, the instance and the
// grid are its children, in that order, so they update and take input at the same place of the tree. The
// game runs Advance before its children update (see Game::Update).
#pragma once

#include "engine/core/SceneNode.h"

#include <string>
#include <vector>

class Camera;
class ChaseCam;
class Game;
class GridLines;
class IniFile;
class Model;
class ModelInstance;
class TextObject;

class ModelViewer : public SceneNode {
public:
    // The game object whose model cache, text manager, particle manager and fly camera the viewer uses.
    explicit ModelViewer(Game& game);
    // Deletes the children that are still linked and the settings, and releases the model.
    ~ModelViewer() override;

    // "-viewer": the cursor stays visible and free; the model (fatal "Viewer: Can't load model '%s'" when
    // the file cannot be read) with every animation file merged in, shown by an instance that plays at speed
    // 1 without looping; the white status line, shown.
    void SetUpFromCommandLine(const std::string& model, const std::vector<std::string>& animations);
    // "Viewer.ini": the yellow status line and the white help line, both hidden; the settings read with
    // model number 0; the chase camera when the file has a [ChaseCam] category (its "Radius" and "ZRange");
    // the fly camera put at (20500, 0, 60); then LoadModel.
    void SetUpFromFile();
    // Loads the current [Model %d] section of the settings (the nearest existing one at or below the current
    // number, which is then stored), its chase node and its consecutive "Anim%d" files, and shows the model
    // through a new looping instance in place of the old one. Fatal when a piece is missing.
    void LoadModel();
    // The grid under the model, from -5000 to 5000 on both axes at spacing 50; active only when asked.
    void AddGrid(bool active);
    // The chase camera when there is one, else the game's fly camera.
    Camera* GetViewCamera() const;

    // One frame of the viewer, before the tree's update: the model's root stands at (x, 0, terrain height)
    // with x = 20000 from "Viewer.ini" and 0 otherwise, the particle systems attached to its nodes follow
    // it, the status line shows the animation's time, the help line its text; with a chase camera the
    // animation advances by dt and the camera looks at the chase node. Nothing without an instance.
    void Advance(float dt);

    Model* GetModel() const { return m_model; }
    ModelInstance* GetInstance() const { return m_instance; }
    // The [Model %d] section number minus 1 in "Viewer.ini".
    int GetModelNumber() const { return m_modelNumber; }
    void SetModelNumber(int number) { m_modelNumber = number; }
    // The node the chase camera follows (0, the root, unless the section names one).
    int GetChaseNode() const { return m_chaseNode; }
    // Null outside a "Viewer.ini" with a [ChaseCam] category.
    ChaseCam* GetChaseCam() const { return m_chaseCam; }
    GridLines* GetGrid() const { return m_grid; }
    TextObject* GetStatusText() const { return m_statusText; }
    TextObject* GetHelpText() const { return m_helpText; }
    // "Viewer.ini" while the viewer runs from it (the viewer keeps it); null from the command line.
    IniFile* GetSettings() const { return m_settings; }
    void SetSettings(IniFile* settings);

private:
    TextObject* CreateText(int red, int green, int blue, float y, bool visible);

    Game& m_game;
    IniFile* m_settings = nullptr;
    int m_modelNumber = 0;
    int m_chaseNode = 0;
    Model* m_model = nullptr;
    ModelInstance* m_instance = nullptr;
    ChaseCam* m_chaseCam = nullptr;
    GridLines* m_grid = nullptr;
    TextObject* m_statusText = nullptr;
    TextObject* m_helpText = nullptr;
};
