// The rack in its flight cases, as the module's QuickScene ("scene3d") describes it: merged parts
// with their materials, a shadow-casting key light, fill lights and the camera. Units are
// metres, so the clip planes, the shadow distance and the shadow bias are set for a scene of a few
// metres (Qt Quick 3D's defaults suit hundreds of units).
import QtQuick
import QtQuick3D

Item {
    id: root

    View3D {
        id: view
        anchors.fill: parent
        camera: camera

        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: scene3d.background
            antialiasingMode: scene3d.multisampling ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.High
        }

        PerspectiveCamera {
            id: camera
            position: scene3d.cameraPosition
            rotation: scene3d.cameraRotation
            fieldOfView: scene3d.fieldOfView
            fieldOfViewOrientation: PerspectiveCamera.Vertical
            clipNear: 0.05
            clipFar: 50
        }

        // The studio: a key light casting the shadows, a fill from the front left and a top light,
        // with the ambient share of the backdrop's light (a light probe would take seconds to
        // prepare on a software renderer).
        DirectionalLight {
            position: scene3d.lightPosition
            rotation: scene3d.lightRotation
            brightness: 1.5
            ambientColor: Qt.rgba(0.30, 0.30, 0.32, 1)
            castsShadow: scene3d.shadows
            shadowFactor: 55
            shadowMapQuality: Light.ShadowMapQualityHigh
            shadowMapFar: 12
            shadowBias: 0.002
            shadowFilter: 8
        }

        DirectionalLight {
            eulerRotation: Qt.vector3d(-25, -40, 0)
            brightness: 0.55
        }

        DirectionalLight {
            eulerRotation: Qt.vector3d(-90, 0, 0)
            brightness: 0.35
        }

        Repeater3D {
            model: scene3d.parts
            delegate: Model {
                geometry: modelData.geometry
                castsShadows: modelData.castsShadows
                receivesShadows: true
                materials: PrincipledMaterial {
                    baseColor: modelData.color
                    baseColorMap: modelData.texture ? picture : null
                    roughness: modelData.roughness
                    metalness: modelData.metalness
                    lighting: modelData.unlit ? PrincipledMaterial.NoLighting : PrincipledMaterial.FragmentLighting
                    cullMode: modelData.doubleSided ? Material.NoCulling : Material.BackFaceCulling
                }
                Texture {
                    id: picture
                    textureData: modelData.texture
                    tilingModeHorizontal: Texture.Repeat
                    tilingModeVertical: Texture.Repeat
                    generateMipmaps: scene3d.mipmaps
                    mipFilter: scene3d.mipmaps ? Texture.Linear : Texture.None
                }
            }
        }
    }
}
